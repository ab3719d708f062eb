/*
 * Finds an upload engine among Qt plugins and calls its methods by signature. setControl()
 * searches engineFolders() in order and gives the first matching engine to m_engine, which owns it
 * until clear(), the next setControl() or the end of the host. dynamicCall() works on that engine,
 * so a successful setControl() has to come first. Failures are logged and come back as false or an
 * invalid QVariant; a void method gives an invalid QVariant on success too.
 */
#include "site/uploadenginehost.h"

#include "site/sitelog.h"
#include "site/uploadengineplugin.h"

#include <QDebug>
#include <QDir>
#include <QJsonObject>
#include <QLibrary>
#include <QMetaMethod>
#include <QPluginLoader>

#include <array>

// Here the engines are Qt plugins; their methods are called through Qt's
// meta-object system by signature, as the ActiveX control is on Windows.

namespace {

// QMetaMethod::invoke() has places for ten arguments.
constexpr int maxArguments = 10;

bool declaresClassId(const QJsonObject &metaData, const QString &classId)
{
    if (metaData.value(QLatin1String("IID")).toString() != QLatin1String(UploadEnginePlugin_iid))
        return false;
    // Qt puts the plugin's own JSON file under "MetaData", beside the IID. A key missing on the
    // way gives an empty string instead of an error.
    const QString declared = metaData.value(QLatin1String("MetaData"))
                                 .toObject()
                                 .value(QLatin1String("classId"))
                                 .toString();
    return declared.compare(classId, Qt::CaseInsensitive) == 0;
}

// The engine of the first plugin in the folder that declares the class id.
// The plugin library stays loaded: its engines may outlive any loader.
QObject *createFromFolder(const QString &folder, const QString &classId)
{
    // Sorting by name makes the choice repeatable when several plugins declare the same class id.
    // A folder that does not exist gives an empty list.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Judges by the file name's suffix alone, so other files are passed over without being
        // opened.
        if (!QLibrary::isLibrary(entry.fileName()))
            continue;
        QPluginLoader loader(entry.absoluteFilePath());
        // metaData() reads the plugin without running its code; instance() below loads the
        // library, and that happens only for a matching class id.
        if (!declaresClassId(loader.metaData(), classId))
            continue;
        // instance() is null when loading fails, and the cast passes null on, so a failed load and
        // a wrong interface end in the same branch.
        auto *plugin = qobject_cast<UploadEnginePlugin *>(loader.instance());
        if (!plugin) {
            qCWarning(lcSite) << "upload engine: cannot load" << entry.absoluteFilePath()
                              << loader.errorString();
            continue;
        }
        if (QObject *engine = plugin->createEngine())
            return engine;
        qCWarning(lcSite) << "upload engine: plugin created no engine" << entry.absoluteFilePath();
    }
    return nullptr;
}

// Names a call for the log, for example "ReferenceEngine::UpLoadInit()".
QString describeCall(const QObject *engine, const char *signature)
{
    return QStringLiteral("%1::%2").arg(
        QLatin1String(engine->metaObject()->className()), QLatin1String(signature));
}

} // namespace

bool UploadEngineHost::setControl(const QString &classId)
{
    // The old engine goes before the search starts, so the host is empty after a false result.
    clear();
    const QStringList folders = engineFolders();
    for (const QString &folder : folders) {
        if (QObject *engine = createFromFolder(folder, classId)) {
            m_engine.reset(engine);
            return true;
        }
    }
    qCWarning(lcSite) << "upload engine: no plugin declares" << classId << "in" << folders;
    return false;
}

void UploadEngineHost::clear()
{
    m_engine.reset();
}

QVariant UploadEngineHost::dynamicCall(const char *signature, const QVariantList &arguments)
{
    if (!m_engine) {
        qCWarning(lcSite) << "upload engine: no engine for" << signature;
        return QVariant();
    }
    const QMetaObject *meta = m_engine->metaObject();
    // The meta-object stores normalised signatures, so "UpLoadInfo(const QString&)" is looked up
    // as "UpLoadInfo(QString)", and both spellings find the same method.
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
    if (index < 0) {
        qCWarning(lcSite) << "upload engine: no method" << describeCall(m_engine.get(), signature);
        return QVariant();
    }
    const QMetaMethod method = meta->method(index);
    // The loop below reads one parameter type per argument and fills one place of the fixed array
    // for each, so both counts must hold before it.
    if (method.parameterCount() != arguments.size() || arguments.size() > maxArguments) {
        qCWarning(lcSite) << "upload engine:" << describeCall(m_engine.get(), signature) << "takes"
                          << method.parameterCount() << "arguments, given" << arguments.size();
        return QVariant();
    }

    // The generic arguments only point into this copy, so it must stay alive and keep its size
    // until the call is over.
    QVariantList converted = arguments;
    std::array<QGenericArgument, maxArguments> generic {};
    for (int i = 0; i < converted.size(); ++i) {
        const int type = method.parameterType(i);
        // A parameter type unknown to the meta-type system has no conversion. convert() works in
        // place: the text "12" becomes 12 for an int parameter, while "abc" fails; the warning
        // therefore prints the caller's own value.
        if (type == QMetaType::UnknownType || !converted[i].convert(type)) {
            qCWarning(lcSite) << "upload engine:" << describeCall(m_engine.get(), signature)
                              << "argument" << i + 1 << arguments.at(i) << "does not convert to"
                              << method.parameterTypes().at(i);
            return QVariant();
        }
        generic[size_t(i)] = QGenericArgument(QMetaType::typeName(type), converted[i].constData());
    }

    QVariant result;
    QGenericReturnArgument returned;
    if (method.returnType() != QMetaType::Void && method.returnType() != QMetaType::UnknownType) {
        // invoke() writes the return value into existing storage, so a default value of the return
        // type is made first. For a void method both stay empty.
        result = QVariant(method.returnType(), nullptr);
        returned = QGenericReturnArgument(method.typeName(), result.data());
    }
    // The direct connection runs the method in this thread before invoke() returns, which the
    // pointers to local values depend on. Places beyond the given arguments stay empty and end the
    // list.
    const bool invoked = method.invoke(m_engine.get(), Qt::DirectConnection, returned, generic[0],
        generic[1], generic[2], generic[3], generic[4], generic[5], generic[6], generic[7],
        generic[8], generic[9]);
    if (!invoked) {
        qCWarning(lcSite) << "upload engine: call failed"
                          << describeCall(m_engine.get(), signature);
        return QVariant();
    }
    return result;
}

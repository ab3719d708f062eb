#include "site/uploadenginehost.h"

#include "site/sitelog.h"

#include <QAxObject>
#include <QDebug>

// On Windows the site's engine is the ActiveX control registered for the
// class id; ActiveQt's container creates it and calls it by signature.

bool UploadEngineHost::setControl(const QString &classId)
{
    clear();
    auto engine = std::make_unique<QAxObject>();
    if (!engine->setControl(classId)) {
        qCWarning(lcSite) << "upload engine: no control registered for" << classId;
        return false;
    }
    m_engine = std::move(engine);
    return true;
}

void UploadEngineHost::clear()
{
    m_engine.reset();
}

QVariant UploadEngineHost::dynamicCall(const char *signature, const QVariantList &arguments)
{
    auto *engine = static_cast<QAxObject *>(m_engine.get());
    if (!engine) {
        qCWarning(lcSite) << "upload engine: no engine for" << signature;
        return QVariant();
    }
    QVariantList values = arguments;
    return engine->dynamicCall(signature, values);
}

#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

// The class id of the Paxendo site's upload engine.
QString paxendoUploadEngineClassId();

// Hosts the site's upload engine, a component found by its class id. On
// Windows it is the ActiveX control registered for the class id. Elsewhere
// engines are Qt plugins in the "engines" folder beside the program and in
// the folder the configuration names; the first whose metadata declares the
// class id is used. Calls go by signature, as the site's engine is driven elsewhere:
// nothing of the engine's own interface is compiled in.
class UploadEngineHost : public QObject {
    Q_OBJECT

public:
    explicit UploadEngineHost(QObject *parent = nullptr);
    ~UploadEngineHost() override;

    // Drops the current engine and creates one of the given class id (braces
    // included, letters compared without case). False when no plugin declares it.
    bool setControl(const QString &classId);
    // Drops the current engine.
    void clear();
    bool isNull() const { return !m_engine; }
    QObject *engine() const { return m_engine.get(); }

    // Calls the engine's method whose normalised signature matches, with the
    // arguments converted to its parameter types. An unknown signature, a
    // wrong number of arguments, an argument that does not convert, or no
    // engine at all gives a warning and an invalid result.
    QVariant dynamicCall(const char *signature, const QVariantList &arguments = QVariantList());

    // The folders searched for engine plugins, in search order.
    static QStringList engineFolders();

private:
    std::unique_ptr<QObject> m_engine;
};

#pragma once

#include <QString>

// The per-user registration of a URL scheme with this program as its handler.
// On Windows it is the scheme's key under the current user's classes branch
// of the registry; on Linux a desktop entry in the user's applications folder
// that is the default handler of the scheme in the user's mimeapps.list.
class SchemeRegistrar {
public:
    SchemeRegistrar(const QString &scheme, const QString &displayName);

    QString scheme() const { return m_scheme; }
    QString displayName() const { return m_displayName; }

    // The command the system runs for a URL of the scheme: the quoted program
    // path and the system's placeholder for the URL.
    QString handlerCommand(const QString &programPath) const;
    // Whether the stored command is that of this program, ignoring letter case.
    bool isRegistered(const QString &programPath) const;
    bool registerHandler(const QString &programPath) const;
    // Succeeds also when nothing was registered.
    bool unregisterHandler() const;

private:
    QString m_scheme;
    QString m_displayName;
};

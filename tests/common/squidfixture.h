#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's Squid on an ephemeral loopback port, started by the test with its
// own configuration in a folder of its own: the package's default access
// rules (CONNECT to port 443 only; any other request from this machine),
// optionally with Basic proxy authentication required. Names the test gives
// resolve to 127.0.0.1 through Squid's own hosts file, so a request to
// "site.paxendo.test" reaches a server of the test on loopback.
class SquidFixture {
public:
    struct Login {
        QString user;
        QString password;
    };

    // hostNames: resolved to 127.0.0.1; login: required of every client when set.
    explicit SquidFixture(const QStringList &hostNames, const Login &login = {});
    ~SquidFixture();

    static bool isInstalled();
    bool isReady() const { return m_port != 0; }
    // Why it did not start, for the test's message.
    QString problem() const { return m_problem; }
    quint16 port() const { return m_port; }
    // "http://[user:password@]127.0.0.1:<port>", as http_proxy holds it.
    QByteArray address(const Login &login = {}) const;

private:
    bool start(quint16 port);
    bool writeFiles(quint16 port, const QStringList &hostNames, const Login &login);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_service; // names Squid's shared memory segments
    QProcess m_process;
    quint16 m_port = 0;
    QString m_problem;
};

#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A tus server under Node on an ephemeral loopback port, with its store and
// its record of events in a folder of its own: the real @tus/server with its
// file store (tools/tusserver), or the strict one written from the protocol
// (tests/common/stricttusserver.mjs), which may also serve https with a
// self-signed certificate that nothing trusts. It can be stopped and started
// again on the same port, with the same store, as a server restart does.
class TusServerFixture {
public:
    enum class Kind { Reference, Strict, StrictUntrustedTls };

    // Extra arguments of the server script, e.g. {"--refuse-name", "x"}.
    explicit TusServerFixture(const QStringList &arguments = QStringList());
    TusServerFixture(Kind kind, const QStringList &arguments = QStringList());
    ~TusServerFixture();

    bool isReady() const { return m_port != 0 && m_process.state() == QProcess::Running; }
    // "http(s)://127.0.0.1:<port>/files", the upload host of site.conf.
    QString endpoint() const;
    // The folder of the server's store and events.
    QString folder() const { return m_dir.path(); }
    // The site.conf line that points the upload host at this server.
    QByteArray confLines() const;

    // Kills the server at once (SIGKILL), as a crash does.
    void kill();
    // Starts it again on the same port with the same store.
    bool restart();

    // The recorded events of a kind ("request", "complete", "connection",
    // "refused"; the strict server's "created", "dropped", "terminated").
    QList<QJsonObject> events(const QString &kind) const;
    // Bytes read on every closed connection opened since the events were
    // cleared, headers included; with allClosed false while one is still open.
    qint64 bytesRead(bool &allClosed) const;
    void clearEvents();

private:
    bool start(quint16 port);
    bool makeCertificate();

    Kind m_kind = Kind::Reference;
    QTemporaryDir m_dir;
    QStringList m_arguments;
    QProcess m_process;
    quint16 m_port = 0;
};

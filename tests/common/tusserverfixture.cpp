/*
 * Runs a tus server script under Node and reads back what it recorded. Construction makes a
 * certificate if the kind needs one, then starts the script and takes the port from the address it
 * prints. Store and events live in the temporary folder, so they outlast a kill() and a restart()
 * finds them again. The event readers parse the events file afresh on each call and keep nothing
 * between calls.
 */
#include "tests/common/tusserverfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>

namespace {
constexpr int startTimeoutMs = 20000;
}

TusServerFixture::TusServerFixture(const QStringList &arguments)
    : TusServerFixture(Kind::Reference, arguments)
{
}

TusServerFixture::TusServerFixture(Kind kind, const QStringList &arguments)
    : m_kind(kind)
    , m_arguments(arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The certificate must come first, since makeCertificate() adds its paths to the arguments
    // start() passes on. Port 0 lets the system choose.
    if (m_dir.isValid() && (kind != Kind::StrictUntrustedTls || makeCertificate()))
        start(0);
}

// A certificate of its own, signed by itself: no configuration trusts it.
bool TusServerFixture::makeCertificate()
{
    const QDir dir(m_dir.path());
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
            dir.filePath(QStringLiteral("tls.key")), QStringLiteral("-out"),
            dir.filePath(QStringLiteral("tls.crt")) });
    // With its input closed, openssl meets the end of input instead of waiting for an answer.
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(startTimeoutMs) || openssl.exitCode() != 0)
        return false;
    // Kept in m_arguments, so a restart serves the same certificate.
    m_arguments += { QStringLiteral("--tls-cert"), dir.filePath(QStringLiteral("tls.crt")),
        QStringLiteral("--tls-key"), dir.filePath(QStringLiteral("tls.key")) };
    return true;
}

TusServerFixture::~TusServerFixture()
{
    // The server must be gone before its folder is removed with the members.
    kill();
}

bool TusServerFixture::start(quint16 port)
{
    const QDir dir(m_dir.path());
    const QString script = m_kind == Kind::Reference
        ? QStringLiteral(PAXENDO_SOURCE_DIR "/tools/tusserver/server.mjs")
        : QStringLiteral(PAXENDO_SOURCE_DIR "/tests/common/stricttusserver.mjs");
    m_process.start(QStringLiteral(PAXENDO_NODE),
        QStringList { script, QStringLiteral("--store"), dir.filePath(QStringLiteral("store")),
            QStringLiteral("--events"), dir.filePath(QStringLiteral("events.jsonl")),
            QStringLiteral("--port"), QString::number(port) }
            + m_arguments);
    // The script prints its address once it listens.
    QByteArray line;
    // The line may arrive in pieces. The wait fails on a timeout or when the process ends, which
    // ends the loop as well.
    while (!line.contains('\n') && m_process.waitForReadyRead(startTimeoutMs))
        line += m_process.readAllStandardOutput();
    const int colon = line.lastIndexOf(':');
    const int slash = line.indexOf('/', colon);
    m_port
        = colon > 0 && slash > colon ? quint16(line.mid(colon + 1, slash - colon - 1).toUInt()) : 0;
    return isReady();
}

QString TusServerFixture::endpoint() const
{
    return QStringLiteral("%1://127.0.0.1:%2/files")
        .arg(m_kind == Kind::StrictUntrustedTls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

QByteArray TusServerFixture::confLines() const
{
    return "[hosts]\nupload=" + endpoint().toLatin1() + "\n";
}

void TusServerFixture::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waiting for the exit lets start() use the process object and the port again.
    m_process.waitForFinished(startTimeoutMs);
}

bool TusServerFixture::restart()
{
    // Saved first because start() overwrites m_port. Coming back on a different port counts as a
    // failure, since addresses handed out earlier would no longer reach the server.
    const quint16 port = m_port;
    kill();
    return start(port) && m_port == port;
}

QList<QJsonObject> TusServerFixture::events(const QString &kind) const
{
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("events.jsonl")));
    QList<QJsonObject> found;
    // With no events file the result is an empty list, the same as for no matching event.
    if (!file.open(QIODevice::ReadOnly))
        return found;
    // One JSON object per line. The empty piece after the last newline parses to an empty object,
    // which has no event name.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value(QLatin1String("event")).toString() == kind)
            found.append(event);
    }
    return found;
}

qint64 TusServerFixture::bytesRead(bool &allClosed) const
{
    // Only connections opened since the events were cleared count: one of an
    // earlier case may close after the clear.
    QSet<qint64> open;
    for (const QJsonObject &event : events(QStringLiteral("open")))
        open.insert(event.value(QLatin1String("id")).toVariant().toLongLong());
    qint64 total = 0;
    int closed = 0;
    // With connections 3 and 4 opened, and closings recorded for 2 (90 bytes) and 3 (500 bytes),
    // the total is 500 and allClosed is false, as 4 is still open. With no connection opened the
    // result is 0 and allClosed is true.
    for (const QJsonObject &event : events(QStringLiteral("connection"))) {
        if (!open.contains(event.value(QLatin1String("id")).toVariant().toLongLong()))
            continue;
        total += event.value(QLatin1String("bytesRead")).toVariant().toLongLong();
        ++closed;
    }
    allClosed = closed == open.size();
    return total;
}

void TusServerFixture::clearEvents()
{
    QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("events.jsonl")));
}

/*
 * Runs a real Squid for a test, from its configuration to its shutdown. The constructor checks the
 * programs and the folder's access, then repeats one sequence until the proxy answers: pick a free
 * port, write the configuration for it, start the process and probe the port. m_port is set only
 * when a probe connects, so it doubles as the sign of readiness that ends the loop. The destructor
 * stops the process before it removes the shared memory files, which it finds by the service name
 * given at start.
 */
#include "tests/common/squidfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <unistd.h>

namespace {

const QString squidProgram = QStringLiteral("/usr/sbin/squid");
const QString basicAuthHelper = QStringLiteral("/usr/lib/squid/basic_ncsa_auth");
constexpr int startTimeoutMs = 30000;
constexpr int attempts = 3;

// Debian's squid.conf, its access rules without comments, and what a test
// instance needs beside them: no cache on disk, no log files, no pinger.
const char *const configuration = R"(http_port 127.0.0.1:%1
acl SSL_ports port 443
acl Safe_ports port 80 21 443 70 210 1025-65535 280 488 591 777
%2http_access deny !Safe_ports
http_access deny CONNECT !SSL_ports
http_access allow localhost manager
http_access deny manager
http_access allow localhost%3
http_access deny all
cache deny all
cache_mem 8 MB
pid_filename none
access_log none
cache_store_log none
cache_log /dev/null
coredump_dir none
netdb_filename none
pinger_enable off
hosts_file %4
visible_hostname paxendo-test-squid
shutdown_lifetime 0 seconds
)";

quint16 freePort()
{
    // listen() without a port number lets the system choose one. The probe closes on return so
    // that Squid can bind the port; another process may take it in between, which is why the
    // constructor makes several attempts.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Squid run by root drops to its own user, which must still read the folder:
// it is opened to others, and the test's own temporary folders above it (an
// isolated home's, under /tmp) may be passed through, never listed.
bool readableBySquid(const QString &path)
{
    // Without root, Squid keeps the test's own user, who already owns the folder.
    if (::geteuid() != 0)
        return true;
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(path, all))
        return false;
    // Walks from the parent folder up to the root. Reading a file needs execute permission on each
    // folder above it, so one closed folder would hide the configuration from Squid's user.
    for (QDir dir(QFileInfo(path).absolutePath()); !dir.isRoot(); dir.cdUp()) {
        const QFileInfo info(dir.path());
        if (info.permissions() & QFile::ExeOther)
            continue;
        // Only folders below /tmp are opened up; a closed folder elsewhere is left unchanged and
        // makes the function fail.
        if (!dir.path().startsWith(QLatin1String("/tmp/"))
            || !QFile::setPermissions(dir.path(), info.permissions() | QFile::ExeOther))
            return false;
    }
    return true;
}

} // namespace

// The random number keeps the shared memory names of runs side by side apart, so one run's cleanup
// does not match another's files.
SquidFixture::SquidFixture(const QStringList &hostNames, const Login &login)
    : m_service(QStringLiteral("paxendotest%1").arg(QRandomGenerator::global()->generate()))
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (!isInstalled()) {
        m_problem = QStringLiteral("squid is not installed");
        return;
    }
    if (!m_dir.isValid() || !readableBySquid(m_dir.path())) {
        m_problem = QStringLiteral("squid's user cannot read %1").arg(m_dir.path());
        return;
    }
    // The files are written anew in each attempt because squid.conf contains the port. The problem
    // text of a failed attempt stays after a later success, so isReady() decides, not problem().
    for (int attempt = 0; attempt < attempts && !isReady(); ++attempt) {
        const quint16 port = freePort();
        if (port != 0 && writeFiles(port, hostNames, login))
            start(port);
    }
}

SquidFixture::~SquidFixture()
{
    if (m_process.state() != QProcess::NotRunning) {
        // A polite end comes first; the kill follows only after ten seconds without an exit.
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // Squid leaves its shared memory behind; the service name is this run's alone.
    const QDir shm(QStringLiteral("/dev/shm"));
    for (const QString &name : shm.entryList({ m_service + QLatin1String("-*") }, QDir::Files))
        QFile::remove(shm.filePath(name));
}

// Both programs are required, even for a fixture that asks for no login.
bool SquidFixture::isInstalled()
{
    return QFileInfo(squidProgram).isExecutable() && QFileInfo(basicAuthHelper).isExecutable();
}

QByteArray SquidFixture::address(const Login &login) const
{
    // QUrl percent-encodes what would break the address: the password "a@b" becomes "a%40b". With
    // the default login no user part appears.
    QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    url.setUserName(login.user);
    url.setPassword(login.password);
    return url.toEncoded();
}

bool SquidFixture::writeFiles(quint16 port, const QStringList &hostNames, const Login &login)
{
    QByteArray hosts;
    for (const QString &name : hostNames)
        hosts += "127.0.0.1 " + name.toLatin1() + '\n';
    QString auth;
    QString sellers;
    if (!login.user.isEmpty()) {
        QProcess hash;
        // Produces the Apache MD5 form of the password, which basic_ncsa_auth understands. The
        // output's own newline ends the line in the passwd file.
        hash.start(QStringLiteral("openssl"),
            { QStringLiteral("passwd"), QStringLiteral("-apr1"), login.password });
        if (!hash.waitForFinished(10000) || hash.exitCode() != 0)
            return false;
        if (!writeText(path(QStringLiteral("passwd")),
                login.user.toUtf8() + ':' + hash.readAllStandardOutput()))
            return false;
        auth = QStringLiteral("auth_param basic program %1 %2\nauth_param basic realm paxendo\n"
                              "acl sellers proxy_auth REQUIRED\n")
                   .arg(basicAuthHelper, path(QStringLiteral("passwd")));
        sellers = QStringLiteral(" sellers");
    }
    // The first arg() fills %1, the lowest marker; the second call fills %2 to %4 in one pass. The
    // text for %2 ends with a newline because the marker shares its line with the first
    // http_access rule. With a login the allow rule reads "http_access allow localhost sellers";
    // without one both markers vanish.
    const QString text = QString::fromLatin1(configuration)
                             .arg(port)
                             .arg(auth, sellers, path(QStringLiteral("hosts")));
    return writeText(path(QStringLiteral("hosts")), hosts)
        && writeText(path(QStringLiteral("squid.conf")), text.toUtf8())
        && QFile::setPermissions(path(QStringLiteral("hosts")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup)
        && (login.user.isEmpty()
            || QFile::setPermissions(path(QStringLiteral("passwd")),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
}

// Ready once its port takes a connection; a Squid that ended (its port
// taken meanwhile) is tried again on another.
bool SquidFixture::start(quint16 port)
{
    // -N keeps Squid in the foreground, so m_process follows the server itself and not a parent
    // that exits at once.
    m_process.start(squidProgram,
        { QStringLiteral("-N"), QStringLiteral("-n"), m_service, QStringLiteral("-f"),
            path(QStringLiteral("squid.conf")) });
    if (!m_process.waitForStarted(startTimeoutMs)) {
        m_problem = m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(1000)) {
            m_port = port;
            return true;
        }
        // Paces the probes and notices an early exit, which ends the loop before the deadline.
        m_process.waitForFinished(100);
    }
    m_problem = QStringLiteral("squid did not start: %1")
                    .arg(QString::fromLocal8Bit(m_process.readAll()));
    // Clears the process object for the next attempt, since a QProcess that is still running
    // cannot be started again.
    m_process.kill();
    m_process.waitForFinished(10000);
    return false;
}

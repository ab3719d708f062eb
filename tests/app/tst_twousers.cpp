// Two users of the machine on one display, as real OS users (root only:
// they are made with useradd under names of this run, and removed after).
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/windowmanager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

IsolatedHome home;

const QString mainWindowTitle = QStringLiteral("Paxendo Razev Uploader");

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

uint ownerOfProcess(qint64 pid)
{
    struct stat info { };
    return ::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(pid)).constData(), &info) == 0
        ? info.st_uid
        : uint(-1);
}

// The owners of the top-level windows with the main window's title, as the
// X server lists them (xwininfo) and their _NET_WM_PID tells (xprop).
QList<uint> ownersOfMainWindows()
{
    QList<uint> owners;
    static const QRegularExpression windowLine(
        QStringLiteral("^\\s*(0x[0-9a-f]+) \"%1\"")
            .arg(QRegularExpression::escape(mainWindowTitle)),
        QRegularExpression::MultilineOption);
    const QString tree
        = run(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree") })
              .output;
    for (auto it = windowLine.globalMatch(tree); it.hasNext();) {
        const QString pid = run(QStringLiteral("xprop"),
            { QStringLiteral("-id"), it.next().captured(1), QStringLiteral("_NET_WM_PID") })
                                .output.section(QLatin1Char('='), 1)
                                .trimmed();
        if (!pid.isEmpty())
            owners.append(ownerOfProcess(pid.toLongLong()));
    }
    std::sort(owners.begin(), owners.end());
    return owners;
}

// Every descendant of this process (it is their subreaper), to end by id.
QList<qint64> descendants()
{
    QHash<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toLongLong() > 0 && stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            parentOf.insert(entry.toLongLong(),
                line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong());
        }
    }
    QList<qint64> found;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        for (qint64 up = it.value(); up > 1; up = parentOf.value(up)) {
            if (up == QCoreApplication::applicationPid()) {
                found.append(it.key());
                break;
            }
        }
    }
    return found;
}

QString mode(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QString::number(info.st_mode & 0777, 8);
}

} // namespace

// Each user starts stowline and the upload agent on the same display: each
// gets a window and an agent of their own, and neither can reach the other's
// socket, queue or spool.
class tst_TwoUsers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachUserHasTheirOwnCopyAndAgent();

private:
    struct User {
        QString name;
        uint uid = 0;
        QString home;
        QString runtime;
        QString dataFolder() const
        {
            return home + QStringLiteral("/.local/share/Paxendo/zezar_ivoduv");
        }
    };
    // Starts a program as the user, in the user's own session environment.
    void startAs(const User &user, const QString &program);
    // Runs a command as the user; its exit code and output.
    Run runAs(const User &user, const QStringList &command);

    std::unique_ptr<SiteFixture> m_site;
    // Outside the test's own temporary folder, which only root may enter.
    QTemporaryDir m_shared { QStringLiteral("/tmp/tst_twousers-XXXXXX") };
    QList<User> m_users;
    std::vector<std::unique_ptr<QProcess>> m_started;
};

void tst_TwoUsers::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("Two OS users are made with useradd, which needs root.");
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    // The users read the configuration and its CA from a folder they may enter.
    QVERIFY(m_shared.isValid());
    ::chmod(QFile::encodeName(m_shared.path()).constData(), 0755);
    QVERIFY(
        sitesim::writeSiteConf(m_site->server(), m_shared.filePath(QStringLiteral("site.conf"))));
    for (const char *suffix : { "a", "b" }) {
        User user;
        user.name = QStringLiteral("pxt%1%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(QLatin1String(suffix));
        const Run added = run(QStringLiteral("useradd"),
            { QStringLiteral("--create-home"), QStringLiteral("--shell"), QStringLiteral("/bin/sh"),
                user.name });
        QVERIFY2(added.exitCode == 0, qPrintable(added.output));
        m_users.append(user);
        const passwd *entry = ::getpwnam(user.name.toLocal8Bit().constData());
        QVERIFY(entry);
        m_users.last().uid = entry->pw_uid;
        m_users.last().home = QFile::decodeName(entry->pw_dir);
        // A runtime folder as the session manager makes it: the user's, 0700.
        const QString runtime = m_shared.filePath(QStringLiteral("run-") + user.name);
        QVERIFY(QDir().mkpath(runtime));
        QCOMPARE(::chown(QFile::encodeName(runtime).constData(), entry->pw_uid, entry->pw_gid), 0);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        m_users.last().runtime = runtime;
    }
}

void tst_TwoUsers::cleanupTestCase()
{
    // Every process of the users is ours; userdel refuses while one lives.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            for (const qint64 pid : descendants())
                ::kill(pid_t(pid), SIGKILL);
            while (::waitpid(-1, nullptr, WNOHANG) > 0) { }
            return descendants().isEmpty();
        }(),
        30000);
    for (const auto &process : m_started)
        process->waitForFinished();
    for (const User &user : qAsConst(m_users)) {
        const Run removed
            = run(QStringLiteral("userdel"), { QStringLiteral("--remove"), user.name });
        if (removed.exitCode != 0)
            qWarning("userdel %s: %s", qPrintable(user.name), qPrintable(removed.output));
    }
}

void tst_TwoUsers::startAs(const User &user, const QString &program)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setWorkingDirectory(QStringLiteral(PAXENDO_PROGRAM_DIR));
    process->start(QStringLiteral("runuser"),
        { QStringLiteral("-u"), user.name, QStringLiteral("--"), QStringLiteral("env"),
            QStringLiteral("-i"), QStringLiteral("HOME=") + user.home,
            QStringLiteral("USER=") + user.name, QStringLiteral("XDG_RUNTIME_DIR=") + user.runtime,
            QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY"),
            QStringLiteral("QT_QPA_PLATFORM=xcb"),
            QStringLiteral("PAXENDO_SITE_CONF=") + m_shared.filePath(QStringLiteral("site.conf")),
            // Chromium's sandbox needs namespaces a container may not give.
            QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
            QStringLiteral(PAXENDO_PROGRAM_DIR "/") + program });
    QVERIFY(process->waitForStarted());
    m_started.push_back(std::move(process));
}

Run tst_TwoUsers::runAs(const User &user, const QStringList &command)
{
    return run(QStringLiteral("runuser"),
        QStringList { QStringLiteral("-u"), user.name, QStringLiteral("--") } + command);
}

void tst_TwoUsers::eachUserHasTheirOwnCopyAndAgent()
{
    const User &a = m_users.at(0);
    const User &b = m_users.at(1);
    startAs(a, QStringLiteral("stowline"));
    startAs(b, QStringLiteral("stowline"));
    QTRY_COMPARE_WITH_TIMEOUT(ownersOfMainWindows(), (QList<uint> { a.uid, b.uid }), 60000);
    for (const auto &process : m_started)
        QCOMPARE(process->state(), QProcess::Running);

    startAs(a, QStringLiteral("uploadagent"));
    startAs(b, QStringLiteral("uploadagent"));
    for (const User &user : { a, b }) {
        const QString socket = user.runtime + QStringLiteral("/paxendo-uploadagent");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socket).exists(), 30000);
        QCOMPARE(QFileInfo(socket).ownerId(), user.uid);
        QTRY_VERIFY(QFileInfo::exists(user.dataFolder() + QStringLiteral("/upload-queue.db")));
        QCOMPARE(
            QFileInfo(user.dataFolder() + QStringLiteral("/upload-queue.db")).ownerId(), user.uid);
        // Owner-only, all the way: the runtime folder, the queue and its folder.
        QCOMPARE(mode(user.runtime), QStringLiteral("700"));
        QCOMPARE(mode(user.dataFolder()), QStringLiteral("700"));
        QCOMPARE(
            mode(user.dataFolder() + QStringLiteral("/upload-queue.db")), QStringLiteral("600"));
        QCOMPARE(mode(user.runtime + QStringLiteral("/paxendo-stowline-")
                     + qEnvironmentVariable("DISPLAY").replace(QLatin1Char(':'), QLatin1Char('_'))
                     + QStringLiteral(".lock")),
            QStringLiteral("600"));
    }

    // Neither reaches the other's socket, queue or spool.
    for (const auto &pair : { qMakePair(a, b), qMakePair(b, a) }) {
        const User &owner = pair.first;
        const User &other = pair.second;
        for (const QString &path :
            QStringList { owner.runtime + QStringLiteral("/paxendo-uploadagent"),
                owner.dataFolder() + QStringLiteral("/upload-queue.db"),
                owner.dataFolder() + QStringLiteral("/upload-spool") }) {
            const Run looked = runAs(other, { QStringLiteral("stat"), path });
            QVERIFY2(
                looked.exitCode != 0 && looked.output.contains(QLatin1String("Permission denied")),
                qPrintable(other.name + QStringLiteral(": ") + looked.output));
        }
        // While its own agent answers it.
        const Run own = runAs(owner,
            { QStringLiteral("stat"), owner.runtime + QStringLiteral("/paxendo-uploadagent") });
        QVERIFY2(own.exitCode == 0, qPrintable(own.output));
    }
}

// openbox must run before the application connects to the display.
int main(int argc, char **argv)
{
    WindowManager windowManager;
    if (!windowManager.isReady())
        return 1;
    QApplication app(argc, argv);
    tst_TwoUsers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twousers.moc"

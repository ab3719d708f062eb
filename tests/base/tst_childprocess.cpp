#include "base/childprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Lists the descriptors the shell holds with what they refer to ("... 3 -> /x"),
// its session, then "END". No pipe or substitution of the shell's own is open
// while ls reads the shell's descriptors.
const QStringList lister { QStringLiteral("-c"),
    QStringLiteral("ls -l /proc/$$/fd; "
                   "echo \"session $(cut -d' ' -f6 /proc/$$/stat)\"; echo END") };

// The descriptors above the standard three in the lister's output.
QStringList inherited(const QString &output)
{
    QStringList found;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int arrow = line.indexOf(QLatin1String(" -> "));
        if (arrow > 0 && line.left(arrow).section(QLatin1Char(' '), -1).toInt() > 2)
            found.append(line);
    }
    return found;
}

} // namespace

// Programs we start inherit nothing but the standard three, whether we wait
// for them or not, however the descriptors of this process were opened.
class tst_ChildProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void childInheritsOnlyTheStandardThree_data();
    void childInheritsOnlyTheStandardThree();
    void detachedStartOfAMissingProgramFails();

private:
    QTemporaryDir m_dir;
    QList<int> m_leaky;
};

// Descriptors opened without close-on-exec, as some libraries do.
void tst_ChildProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QByteArray file = QFile::encodeName(m_dir.filePath(QStringLiteral("open.pak")));
    m_leaky.append(::open(file.constData(), O_RDWR | O_CREAT, 0600));
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    m_leaky << pair[0] << pair[1] << pipeEnds[0] << pipeEnds[1];
    QVERIFY(!m_leaky.contains(-1));
}

void tst_ChildProcess::cleanupTestCase()
{
    for (const int fd : qAsConst(m_leaky))
        ::close(fd);
}

void tst_ChildProcess::childInheritsOnlyTheStandardThree_data()
{
    QTest::addColumn<bool>("detached");
    QTest::newRow("waited for") << false;
    QTest::newRow("detached") << true;
}

void tst_ChildProcess::childInheritsOnlyTheStandardThree()
{
    QFETCH(bool, detached);
    QString output;
    if (detached) {
        const QString log = m_dir.filePath(QStringLiteral("detached.txt"));
        qint64 pid = 0;
        QVERIFY(ChildProcess::launchDetached(
            { QStringLiteral("/bin/sh"), lister, m_dir.path(), log }, &pid));
        QVERIFY(pid > 0);
        const auto read = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll())
                                                  : QString();
        };
        QTRY_VERIFY((output = read()).endsWith(QLatin1String("END\n")));
        QCOMPARE(QFile::permissions(log) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        // A session of its own: the starter's terminal or session can end without it.
        QVERIFY2(output.contains(QLatin1String("session ")), qPrintable(output));
        QVERIFY2(
            !output.contains(QStringLiteral("session %1\n").arg(::getsid(0))), qPrintable(output));
    } else {
        ChildProcess child;
        child.start(QStringLiteral("/bin/sh"), lister);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitCode(), 0);
        output = QString::fromLocal8Bit(child.readAllStandardOutput());
        QVERIFY(output.endsWith(QLatin1String("END\n")));
    }
    QVERIFY2(output.contains(QLatin1String(" 2 -> ")), qPrintable(output));
    QVERIFY2(inherited(output).isEmpty(), qPrintable(output));
}

void tst_ChildProcess::detachedStartOfAMissingProgramFails()
{
    qint64 pid = 0;
    QVERIFY(!ChildProcess::launchDetached(
        { m_dir.filePath(QStringLiteral("no-such-program")), {}, QString(), QString() }, &pid));
    QCOMPARE(pid, qint64(0));
    QVERIFY(!ChildProcess::launchDetached(
        { QStringLiteral("/bin/true"), {}, m_dir.filePath(QStringLiteral("no-such-folder")),
            QString() },
        &pid));
}

QTEST_GUILESS_MAIN(tst_ChildProcess)
#include "tst_childprocess.moc"

#include "agent/agentlog.h"
#include "tests/common/isolatedhome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
IsolatedHome home;
}

// The agent's log file as the agent writes it: every message through Qt's
// logging, bounded however much is logged, owner-only.
class tst_AgentLog : public QObject {
    Q_OBJECT

private slots:
    void staysUnderItsCapAfterManyEvents();
};

// A folder and a file that an older version left readable by others are
// narrowed to the owner as well.
void tst_AgentLog::staysUnderItsCapAfterManyEvents()
{
    QVERIFY(QDir().mkpath(AgentLog::folder()));
    QFile::setPermissions(AgentLog::folder(), QFile::Permissions(0x7755));
    QFile old(AgentLog::path());
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old line\n") == 9);
    old.close();
    QFile::setPermissions(AgentLog::path(), QFile::Permissions(0x6644));

    QString error;
    QVERIFY2(AgentLog::install(error, AgentLog::Echo::None), qPrintable(error));
    constexpr int events = 100000;
    for (int i = 0; i < events; ++i)
        qCInfo(lcAgentUpload).noquote()
            << "[uploadagent] 파일" << i << "movie-" + QString::number(i * 7919) + ".mp4 전송 시작";
    qCWarning(lcAgent).noquote() << "[uploadagent] 마지막 줄";

    const QDir folder(AgentLog::folder());
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
        QStringList({ QStringLiteral("uploadagent.log"), QStringLiteral("uploadagent.log.1"),
            QStringLiteral("uploadagent.log.2") }));
    qint64 total = 0;
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QFileInfo file(folder.filePath(name));
        QVERIFY2(file.size() <= AgentLog::capBytes, qPrintable(name));
        QCOMPARE(file.permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        total += file.size();
    }
    QCOMPARE(QFile::permissions(folder.path()) & 0x0FFF,
        QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // Rotated away are the oldest lines, not the newest.
    QVERIFY(total > 2 * AgentLog::capBytes);
    QFile current(AgentLog::path());
    QVERIFY(current.open(QIODevice::ReadOnly));
    const QByteArray text = current.readAll();
    QVERIFY(text.endsWith(" warning paxendo.agent: [uploadagent] 마지막 줄\n"));
    QVERIFY(text.contains(QStringLiteral(" info paxendo.agent.upload: [uploadagent] 파일 %1 ")
                              .arg(events - 1)
                              .toUtf8()));
    QFile older(AgentLog::path() + QStringLiteral(".2"));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QVERIFY(!older.readAll().contains(QByteArray("파일 ") + QByteArray::number(events - 1) + ' '));
}

QTEST_GUILESS_MAIN(tst_AgentLog)
#include "tst_agentlog.moc"

// The four programs' --help and --version, and their refusal of an unknown
// option, run as programs without a display: answered at once in Korean,
// with the project's version number, before any platform plugin loads or
// anything starts (the agent would otherwise stay resident).
#include "tests/common/isolatedhome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

IsolatedHome home;

class tst_ProgramOptions : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
};

void tst_ProgramOptions::answersWithoutADisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutText");
    QTest::addColumn<QString>("stderrText");

    const QString version = QStringLiteral("버전 " PAXENDO_VERSION);
    for (const char *name : { "stowline", "hovlink", "uploadagent", "Tordexa" }) {
        const QString program = QString::fromLatin1(name);
        QTest::addRow("%s --help", name) << program << QStringList { QStringLiteral("--help") } << 0
                                         << QStringLiteral("사용법: ") + program << QString();
        QTest::addRow("%s -h", name) << program << QStringList { QStringLiteral("-h") } << 0
                                     << QStringLiteral("--version  ") << QString();
        QTest::addRow("%s --version", name)
            << program << QStringList { QStringLiteral("--version") } << 0
            << program + QStringLiteral(" (Paxendo 업로더) ") + version << QString();
        QTest::addRow("%s unknown option", name)
            << program << QStringList { QStringLiteral("--bogus") } << 2 << QString()
            << program + QStringLiteral(": 알 수 없는 옵션입니다: --bogus\n");
    }
    // A core application's options are words, not runs of letters.
    QTest::newRow("hovlink -platform")
        << QStringLiteral("hovlink")
        << QStringList { QStringLiteral("-platform"), QStringLiteral("x") } << 2 << QString()
        << QStringLiteral("hovlink: 알 수 없는 옵션입니다: -platform\n");
}

void tst_ProgramOptions::answersWithoutADisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutText);
    QFETCH(QString, stderrText);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QLatin1String(name));
    // Qt names every plugin it loads; none may load.
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/") + program, arguments);
    QVERIFY(process.waitForFinished(-1));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(out + err));
    QVERIFY2(out.contains(stdoutText), qPrintable(out));
    QVERIFY2(err.startsWith(stderrText), qPrintable(err));
    QVERIFY2(!err.contains(QLatin1String("platforms/")), qPrintable(err));
}

QTEST_GUILESS_MAIN(tst_ProgramOptions)
#include "tst_programoptions.moc"

#include "app/startup.h"
#include "site/wwpaxendocontrol.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/sitefixture.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Stands in for the browser: keeps the addresses the program opens.
class BrowserStandIn : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void missingEngineSendsUserToManualSetup();
    void installedEngineLetsStartUpGoOn();
};

void tst_Startup::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Startup::missingEngineSendsUserToManualSetup()
{
    QTemporaryDir noEngines;
    SiteFixture site("[engine]\nfolder=" + noEngines.path().toUtf8() + "\n");
    QVERIFY(site.isReady());
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    AlertCatcher alerts;

    wwPaxendoControl control;
    QVERIFY(!Startup::ensureUploadEngine(control));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QCOMPARE(alerts.texts(),
        QStringList {
            "Paxendo 업로드 클라이언트가 설치되지 않았습니다. 설치후 다시 실행 해주세요." });
    QCOMPARE(browser.opened,
        QList<QUrl> { QUrl(site.server().httpBase() + "/app/paxendo/setup/setup_manual.exe") });
}

void tst_Startup::installedEngineLetsStartUpGoOn()
{
    SiteFixture site("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n");
    QVERIFY(site.isReady());
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    AlertCatcher alerts;

    wwPaxendoControl control;
    QVERIFY(Startup::ensureUploadEngine(control));
    // Once created, the engine is not looked for again.
    QVERIFY(Startup::ensureUploadEngine(control));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QVERIFY(alerts.texts().isEmpty());
    QVERIFY(browser.opened.isEmpty());
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"

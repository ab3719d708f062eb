/*
 * Checks how the factory shares and creates site controls, and how the Paxendo control handles its
 * engine, cookies and interface. The factory is one object for the whole process, while init() and
 * cleanup() give each test its own simulated site. Tests of engine or cookie state therefore build
 * a wwPaxendoControl of their own instead of taking the factory's shared one, whose state would
 * carry over. BareControl shows what a site gets from the interface without overriding anything
 * optional.
 */
#include "site/wwcontrolfactory.h"
#include "site/wwpaxendocontrol.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"

#include <QComboBox>
#include <QNetworkCookie>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QtConcurrent>

#include <memory>

namespace {

// Constructed before main() and destroyed after it, so it covers the whole life of the application
// object and the factory's first use.
IsolatedHome home;

// The smallest site: only what the interface leaves abstract.
class BareControl : public IWWControl {
public:
    // A new pure virtual in IWWControl needs an override here too, or BareControl no longer
    // compiles.
    bool initUploadEngine() override { return false; }
    bool login(const QString &, const QString &, QString &, QString &) override { return false; }
    bool registerContent(QSharedPointer<CONTENT_DATA>) override { return false; }
    QString siteName() const override { return QStringLiteral("Bare"); }
    QString siteUrl() const override { return QStringLiteral("http://bare.invalid"); }
    QString uploadImage(const QString &) override { return QString(); }
    void addUploadFile(const QString &, const QFileInfo &) override { }
};

// The number is unused; blockingMapped() needs a function that takes an element of the list.
wwControlFactory *factoryOnAThread(int)
{
    return wwControlFactory::instance();
}

} // namespace

class tst_wwControlFactory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // First, so that the threads race for the factory's creation.
    void oneFactoryForAllThreads();
    void sharedControlIsOneObject();
    void unsharedControlsAreNew();
    void onlyTheExactSiteName_data();
    void onlyTheExactSiteName();
    void controlIsAQtInterface();

    void engineIsCreatedOnce();
    void missingEngineLeavesTheControlNotReady();

    void defaultsOfTheInterface();
    void reservedOperationsChangeNothing();
    void paxendoAnswers();
    void cookiesAreClearedOneByOne();

private:
    void useEngineFolder(const QByteArray &folder);
    std::unique_ptr<SiteFixture> m_site;
};

void tst_wwControlFactory::init()
{
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
}

void tst_wwControlFactory::cleanup()
{
    m_site.reset();
}

// As a QVERIFY in a helper ends just the helper, a failed rewrite is recorded while the test goes
// on.
void tst_wwControlFactory::useEngineFolder(const QByteArray &folder)
{
    QVERIFY(m_site->rewriteConf("[engine]\nfolder=" + folder + "\n"));
}

void tst_wwControlFactory::sharedControlIsOneObject()
{
    wwControlFactory *factory = wwControlFactory::instance();
    const QSharedPointer<IWWControl> first = factory->control(QStringLiteral("Paxendo"), true);
    QVERIFY(first);
    // Shared pointers compare by address, so this asks for the same object and not for an equal
    // one.
    QCOMPARE(factory->control(QStringLiteral("Paxendo"), true), first);
    QCOMPARE(factory->defaultControl(), first);
}

void tst_wwControlFactory::unsharedControlsAreNew()
{
    wwControlFactory *factory = wwControlFactory::instance();
    const QSharedPointer<IWWControl> shared = factory->defaultControl();
    // Not const, unlike its neighbours, because the test drops this reference further down.
    QSharedPointer<IWWControl> first = factory->control(QStringLiteral("Paxendo"), false);
    const QSharedPointer<IWWControl> second = factory->control(QStringLiteral("Paxendo"), false);
    QVERIFY(first && second);
    QVERIFY(first != second);
    QVERIFY(first != shared && second != shared);
    // Making unshared controls must not replace the shared one.
    QCOMPARE(factory->defaultControl(), shared);

    // The last reference deletes the whole control, not only its interface part.
    QPointer<wwPaxendoControl> object(dynamic_cast<wwPaxendoControl *>(first.data()));
    QVERIFY(object);
    // This must be the last reference, so the check below also fails if the factory keeps one to
    // an unshared control, or if deletion is put off to an event loop.
    first.reset();
    QVERIFY(!object);
}

void tst_wwControlFactory::onlyTheExactSiteName_data()
{
    QTest::addColumn<QString>("name");
    // Names are neither trimmed nor folded to one case.
    QTest::newRow("trailing space") << "Paxendo ";
    QTest::newRow("leading space") << " Paxendo";
    QTest::newRow("lower case") << "paxendo";
    QTest::newRow("other site") << "Other";
    QTest::newRow("empty") << "";
}

void tst_wwControlFactory::onlyTheExactSiteName()
{
    QFETCH(QString, name);
    // A refused name gives a null pointer, not the default control, whether shared or not.
    QVERIFY(wwControlFactory::instance()->control(name, true).isNull());
    QVERIFY(wwControlFactory::instance()->control(name, false).isNull());
}

void tst_wwControlFactory::oneFactoryForAllThreads()
{
    // Qt Test runs slots in the order of their declaration, so no earlier test has called
    // instance(). The sixteen calls go to the thread pool, and the main thread compares the
    // pointers once they are done.
    const QList<int> callers { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    const QList<wwControlFactory *> seen = QtConcurrent::blockingMapped(callers, factoryOnAThread);
    for (wwControlFactory *factory : seen)
        QCOMPARE(factory, wwControlFactory::instance());
}

void tst_wwControlFactory::controlIsAQtInterface()
{
    wwPaxendoControl control;
    QObject *object = &control;
    // The cast by interface must give the same address as the plain upcast; a QObject that does
    // not implement the interface gives null.
    IWWControl *site = qobject_cast<IWWControl *>(object);
    QCOMPARE(site, static_cast<IWWControl *>(&control));
    QCOMPARE(site->siteName(), QStringLiteral("Paxendo"));
    QObject other;
    QVERIFY(!qobject_cast<IWWControl *>(&other));
}

void tst_wwControlFactory::engineIsCreatedOnce()
{
    useEngineFolder(PAXENDO_REFERENCE_ENGINE_DIR);
    wwPaxendoControl control;
    // Constructing a control loads no engine; initUploadEngine() does.
    QVERIFY(!control.isEngineReady());
    QVERIFY(control.initUploadEngine());
    QVERIFY(control.isEngineReady());
    QObject *engine = control.uploadWidget()->engine();
    QCOMPARE(engine->metaObject()->className(), "ReferenceEngine");

    // Without any engine to find, the ready control does not look again.
    useEngineFolder(QByteArray());
    QVERIFY(control.initUploadEngine());
    // Once the control is ready, another class id is answered with true and has no effect: the
    // engine pointer stays the same. A search would also have warned.
    QVERIFY(control.setUploadControl(QStringLiteral("{00000000-0000-0000-0000-000000000000}")));
    QCOMPARE(control.uploadWidget()->engine(), engine);
}

void tst_wwControlFactory::missingEngineLeavesTheControlNotReady()
{
    wwPaxendoControl control;
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^upload engine: no plugin declares")));
    QVERIFY(!control.initUploadEngine());
    QVERIFY(!control.isEngineReady());
    QVERIFY(control.uploadWidget()->isNull());

    // The failed attempt is not remembered: the same control finds its engine as soon as the
    // configuration leads to one.
    useEngineFolder(PAXENDO_REFERENCE_ENGINE_DIR);
    QVERIFY(control.initUploadEngine());
}

void tst_wwControlFactory::defaultsOfTheInterface()
{
    BareControl bare;
    AlertCatcher alerts;
    QVERIFY(!bare.checkBumpUpSupport());
    QCOMPARE(alerts.texts(),
        QStringList { QStringLiteral("해당 사이트는 아직 끌어 올리기 기능을 지원하지 않습니다.") });
    bool called = false;
    // The default answers true yet does not call back, so a caller must not wait for the callback.
    // The lambda takes any arguments, which keeps this test apart from the callback's signature.
    QVERIFY(bare.queryContentList(
        QStringLiteral("1"), QString(), 5, [&called](auto &&...) { called = true; }));
    QVERIFY(!called);
    QString message = QStringLiteral("before");
    QVERIFY(!bare.bumpUpContent(QStringLiteral("1"), message));
    // An unsupported bump-up leaves the caller's message untouched.
    QCOMPARE(message, QStringLiteral("before"));

    QComboBox combo;
    combo.addItem(QStringLiteral("kept"));
    bare.fillMainCategoryCombo(&combo);
    bare.fillSubCategoryCombo(&combo, QStringLiteral("영화"));
    // The defaults neither add categories nor clear what the box held.
    QCOMPARE(combo.count(), 1);
}

// The reserved slots only keep the places of the interface's operations: on a
// logged-in Paxendo control they tell nothing, send nothing and keep the
// jar's cookies and the engine as they were.
void tst_wwControlFactory::reservedOperationsChangeNothing()
{
    useEngineFolder(PAXENDO_REFERENCE_ENGINE_DIR);
    wwPaxendoControl control;
    QVERIFY(control.initUploadEngine());
    QString nickname;
    QString message;
    QVERIFY(control.login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
    const QList<QNetworkCookie> cookies = control.cookieJar()->allCookies();
    // With an empty jar the comparison at the end would prove nothing.
    QVERIFY(!cookies.isEmpty());
    QObject *engine = control.uploadWidget()->engine();
    // Forgets the requests of the login, so that any request found below comes from the reserved
    // operations.
    m_site->server().clearRequests();
    AlertCatcher alerts;

    control.reservedOperation1();
    control.reservedOperation2(1, QStringLiteral("x"));

    QCOMPARE(alerts.texts(), QStringList());
    QVERIFY(m_site->server().requests().isEmpty());
    QCOMPARE(control.cookieJar()->allCookies(), cookies);
    QVERIFY(control.isEngineReady());
    QCOMPARE(control.uploadWidget()->engine(), engine);
}

void tst_wwControlFactory::paxendoAnswers()
{
    wwPaxendoControl control;
    QCOMPARE(control.siteName(), QStringLiteral("Paxendo"));
    QCOMPARE(control.siteUrl(), m_site->server().httpBase());
    AlertCatcher alerts;
    QVERIFY(control.checkBumpUpSupport());
    QCOMPARE(alerts.texts(), QStringList());
    QCOMPARE(control.networkManager()->cookieJar(), control.cookieJar());
    // QNetworkAccessManager takes ownership of a jar it is given by becoming its parent. No parent
    // here means that the manager will not delete the jar with itself.
    QVERIFY(!control.cookieJar()->parent());
}

void tst_wwControlFactory::cookiesAreClearedOneByOne()
{
    wwPaxendoControl control;
    const QUrl site(QStringLiteral("https://www.paxendo.com/"));
    QList<QNetworkCookie> cookies;
    // Cookies beside the session's, and one of another host below, 3 + 1 = 4, show that clearing
    // is not limited to a name or a domain.
    for (const char *name : { "PAXSESS", "a", "b" })
        cookies.append(QNetworkCookie(name, "v"));
    control.cookieJar()->setCookiesFromUrl(cookies, site);
    control.cookieJar()->setCookiesFromUrl(
        { QNetworkCookie("other", "v") }, QUrl(QStringLiteral("https://x.example/")));
    QCOMPARE(control.cookieJar()->allCookies().size(), 4);
    control.clearCookies();
    QVERIFY(control.cookieJar()->allCookies().isEmpty());
    QVERIFY(control.cookieJar()->cookiesForUrl(site).isEmpty());
}

// The combo box is a widget and needs a full QApplication, which the guiless macro does not
// create.
QTEST_MAIN(tst_wwControlFactory)
#include "tst_wwcontrolfactory.moc"

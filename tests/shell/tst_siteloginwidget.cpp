/*
 * Tests the login view against a simulated site: what a login writes to the settings, how a new
 * view restores them, when it logs in by itself, what it sends, and which alerts failures raise.
 * Each function or data row prepares the settings, builds a view with createView(), acts on its
 * child widgets and then looks at the settings, the signals or the requests the site recorded. The
 * settings must be written before createView(), because the view reads them when it is made. A
 * last test compares rendered pixels to keep placeholders apart from typed text.
 */
#include "data/settingskeys.h"
#include "shell/siteloginwidget.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginesandbox.h"
#include "tools/sitesim/phpform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>
#include <memory>

IsolatedHome home;
WebEngineSandbox sandbox;

namespace {

// What the site received as the id of the last login: "userid" and the
// partner site's code.
QString lastLoginId(sitesim::Server &server)
{
    // Empty as long as no login has arrived, so callers can poll this until the expected id
    // appears.
    const QList<sitesim::Request> logins = server.requests("/module/member.php");
    if (logins.isEmpty())
        return QString();
    const sitesim::PhpForm form(logins.last().body);
    return form.value(QStringLiteral("userid")) + form.value(QStringLiteral("unity"));
}

// The lightest pixel of a widget as its parent draws it (the fields have no background of their
// own).
int lightestPixel(QWidget *parent, QWidget *widget)
{
    // Grabbing through the parent puts its background behind the field. mapTo() gives the field's
    // top left corner in the parent's coordinates.
    const QImage image
        = parent->grab(QRect(widget->mapTo(parent, QPoint()), widget->size())).toImage();
    // Lightness runs from 0 to 255. With light text on a darker ground, the maximum is the
    // brightest part of the letters.
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lightest = qMax(lightest, QColor(image.pixel(x, y)).lightness());
    return lightest;
}

} // namespace

// One site for the whole case; each function starts from empty settings and
// builds its own view, which reads the settings when it is made.
class tst_SiteLoginWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settingsWrittenByLogin_data();
    void settingsWrittenByLogin();
    void checkBoxesAreCoupled();
    void rememberedFormIsRestored_data();
    void rememberedFormIsRestored();
    void stayLoggedInLogsInAfterFirstShow();
    void launchUrlLogsIn_data();
    void launchUrlLogsIn();
    void idCarriesTheSiteCode();
    void failedLoginsAlert_data();
    void failedLoginsAlert();
    void placeholdersAreDimmerThanText_data();
    void placeholdersAreDimmerThanText();

private:
    SiteLoginWidget *createView(const QStringList &arguments = {});
    void fillForm(const QString &id, const QString &password, int site = 0);
    template <typename T> T *child(const char *name) const
    {
        // Looks inside the current view, so createView() must have been called first.
        return m_view->findChild<T *>(QLatin1String(name));
    }

    // Declared before the view, so the site is destroyed after it.
    std::unique_ptr<SiteFixture> m_site;
    std::unique_ptr<SiteLoginWidget> m_view;
    std::unique_ptr<QWebEnginePage> m_webPage;
};

void tst_SiteLoginWidget::initTestCase()
{
    initSettingsStore();
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    // In the program the work page's web views have started the browser
    // profile before anyone logs in; only then does its cookie store confirm
    // the login cookies instead of letting each login wait for its time-out.
    m_webPage = std::make_unique<QWebEnginePage>();
    QSignalSpy loaded(m_webPage.get(), &QWebEnginePage::loadFinished);
    // A blank page starts the profile without sending the site a request.
    m_webPage->load(QUrl(QStringLiteral("about:blank")));
    QVERIFY(loaded.wait(20000));
}

void tst_SiteLoginWidget::init()
{
    // Without stored values the view restores no id and does not log in by itself; with an empty
    // request list, counts concern this function alone.
    QSettings().clear();
    m_site->server().clearRequests();
}

void tst_SiteLoginWidget::cleanup()
{
    // The automatic login timer goes with the view, so a login still pending cannot run into the
    // next row.
    m_view.reset();
}

// Replaces any earlier view. The launch arguments are set before the caller shows the view, since
// showing it is what starts an automatic login.
SiteLoginWidget *tst_SiteLoginWidget::createView(const QStringList &arguments)
{
    m_view = std::make_unique<SiteLoginWidget>();
    m_view->setLaunchArguments(arguments);
    return m_view.get();
}

// The site is an index into the combo box. As the tests below show, 0 adds no code to the id, 1
// adds "@C", 3 adds "@W" and 5 adds "@J".
void tst_SiteLoginWidget::fillForm(const QString &id, const QString &password, int site)
{
    child<QLineEdit>("userIdEdit")->setText(id);
    child<QLineEdit>("userPasswordEdit")->setText(password);
    child<QComboBox>("siteComboBox")->setCurrentIndex(site);
}

// Staying logged in without saving the id has no row, because the coupled boxes do not allow it.
void tst_SiteLoginWidget::settingsWrittenByLogin_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("stay");
    QTest::newRow("id saved") << true << false;
    QTest::newRow("id saved, staying logged in") << true << true;
    QTest::newRow("nothing saved") << false << false;
}

void tst_SiteLoginWidget::settingsWrittenByLogin()
{
    QFETCH(bool, save);
    QFETCH(bool, stay);
    createView();
    // The blanks around the id must be dropped: "demo" is what is expected in the settings below.
    fillForm(QStringLiteral(" demo "), QStringLiteral("demo1234"), 0);
    // Set first, since ticking the other box would tick this one too, while clearing the other
    // leaves it alone.
    child<QCheckBox>("checkboxLoginSave")->setChecked(save);
    child<QCheckBox>("checkBoxAutoLogin")->setChecked(stay);
    QSignalSpy result(m_view.get(), &SiteLoginWidget::onLoginResult);

    m_view->onLoginButtonClicked();

    // No waiting is needed, as the call above returns only when the login is over.
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toString(), QStringLiteral("데모 판매자"));
    const QSettings settings;
    QCOMPARE(SettingsKeys::autoLogin.read(settings), stay);
    QCOMPARE(SettingsKeys::userIdMemorys.read(settings), save);
    // Without saving, the keys must be absent altogether, not just hold empty values.
    QCOMPARE(settings.contains(QStringLiteral("user_id")), save);
    QCOMPARE(settings.contains(QStringLiteral("site_select")), save);
    QCOMPARE(settings.contains(QStringLiteral("user_pw")), save);
    if (!save)
        return;
    QCOMPARE(SettingsKeys::userId.read(settings), QStringLiteral("demo"));
    QCOMPARE(SettingsKeys::siteSelect.read(settings), 0);
    // The password is kept only in cipher form.
    QVERIFY(!SettingsKeys::userPw.read(settings).contains(QLatin1String("demo1234")));
    // Reading the password back shows that the stored form can still be turned into the original.
    QCOMPARE(rememberedPassword(), QStringLiteral("demo1234"));
}

// Staying logged in needs a saved id. So ticking "stay" ticks "save" and clearing "save" clears
// "stay", but ticking "save" does not tick "stay" and clearing "stay" leaves "save" ticked. Each
// step below checks one of these four.
void tst_SiteLoginWidget::checkBoxesAreCoupled()
{
    createView();
    auto *save = child<QCheckBox>("checkboxLoginSave");
    auto *stay = child<QCheckBox>("checkBoxAutoLogin");
    stay->setChecked(true);
    QVERIFY(save->isChecked());
    save->setChecked(false);
    QVERIFY(!stay->isChecked());
    save->setChecked(true);
    QVERIFY(!stay->isChecked());
    stay->setChecked(true);
    stay->setChecked(false);
    QVERIFY(save->isChecked());
}

// The later columns are what the form must show. The password comes back only when both choices
// are set; with nothing remembered, the id stays empty and the site falls back to 0.
void tst_SiteLoginWidget::rememberedFormIsRestored_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("stay");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("site");
    QTest::newRow("id remembered") << true << false << "demo"
                                   << "" << 5;
    QTest::newRow("staying logged in") << true << true << "demo"
                                       << "demo1234" << 5;
    QTest::newRow("nothing remembered") << false << true << ""
                                        << "" << 0;
}

void tst_SiteLoginWidget::rememberedFormIsRestored()
{
    QFETCH(bool, remember);
    QFETCH(bool, stay);
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(int, site);
    {
        // The inner block ends this object before the view is made, and its destructor writes out
        // pending changes.
        QSettings settings;
        SettingsKeys::userIdMemorys.write(settings, remember);
        SettingsKeys::autoLogin.write(settings, stay);
        // Id, site and password are stored in each row, so an empty field shows that the view held
        // the value back, not that there was none.
        SettingsKeys::userId.write(settings, QStringLiteral("demo"));
        SettingsKeys::siteSelect.write(settings, 5);
    }
    storeRememberedPassword(QStringLiteral("demo1234"));

    createView();
    QCOMPARE(child<QLineEdit>("userIdEdit")->text(), id);
    QCOMPARE(child<QLineEdit>("userPasswordEdit")->text(), password);
    QCOMPARE(child<QComboBox>("siteComboBox")->currentIndex(), site);
    QCOMPARE(child<QCheckBox>("checkboxLoginSave")->isChecked(), remember);
    // Restoring the boxes does not couple them.
    QCOMPARE(child<QCheckBox>("checkBoxAutoLogin")->isChecked(), stay);
}

// The automatic login waits for a timer that the first show starts. No site index is stored, so
// the id goes out as plain "demo".
void tst_SiteLoginWidget::stayLoggedInLogsInAfterFirstShow()
{
    {
        QSettings settings;
        SettingsKeys::userIdMemorys.write(settings, true);
        SettingsKeys::autoLogin.write(settings, true);
        SettingsKeys::userId.write(settings, QStringLiteral("demo"));
    }
    storeRememberedPassword(QStringLiteral("demo1234"));
    createView();
    QSignalSpy result(m_view.get(), &SiteLoginWidget::onLoginResult);
    QElapsedTimer sinceShow;
    // Started before show(), so the time measured cannot come out shorter than the timer's own
    // delay.
    sinceShow.start();
    m_view->show();
    // Straight after show() the timer must be running and nothing sent yet.
    QVERIFY(child<QTimer>("automaticLoginTimer")->isActive());
    QVERIFY(m_site->server().requests().isEmpty());
    QTRY_COMPARE(result.count(), 1);
    QVERIFY2(sinceShow.elapsed() >= SiteLoginWidget::automaticLoginDelayMs,
        qPrintable(QString::number(sinceShow.elapsed())));
    QCOMPARE(lastLoginId(m_site->server()), QStringLiteral("demo"));
    // Showing the view again starts no second login.
    m_view->hide();
    m_view->show();
    // Lets the second show take full effect before the timer is found idle.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QVERIFY(!child<QTimer>("automaticLoginTimer")->isActive());
    QCOMPARE(m_site->server().requests("/module/member.php").size(), 1);
}

void tst_SiteLoginWidget::launchUrlLogsIn_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("stay");
    QTest::addColumn<int>("site");
    // The id the site must receive; an empty one means that no login may start.
    QTest::addColumn<QString>("sentId");

    const QString base = QStringLiteral("paxendoupload://login?");
    // Two rows carry "@W": the later one is chosen.
    QTest::newRow("partner site W") << base + "userid=kim@W&userpw=secret" << false << 3 << "kim@W";
    // With "stay" off, the login can only come from the launch address, which also overrides the
    // stored site 5.
    QTest::newRow("partner site C") << base + "userid=kim@C&userpw=secret" << false << 1 << "kim@C";
    QTest::newRow("no site code") << base + "userid=demo&userpw=demo1234" << false << 0 << "demo";
    // Here staying logged in is stored, yet nothing is sent: a launch address without a password
    // also holds back the stored login.
    QTest::newRow("password missing") << base + "userid=kim@W" << true << 5 << "";
    // An argument naming the version is no login: the stored choice applies.
    QTest::newRow("version argument")
        << base + "version=1&userid=kim@W&userpw=secret" << true << 5 << "demo@J";
}

void tst_SiteLoginWidget::launchUrlLogsIn()
{
    QFETCH(QString, argument);
    QFETCH(bool, stay);
    QFETCH(int, site);
    QFETCH(QString, sentId);
    {
        QSettings settings;
        SettingsKeys::userIdMemorys.write(settings, true);
        SettingsKeys::autoLogin.write(settings, stay);
        SettingsKeys::userId.write(settings, QStringLiteral("demo"));
        SettingsKeys::siteSelect.write(settings, 5);
    }
    storeRememberedPassword(QStringLiteral("demo1234"));
    AlertCatcher alerts;
    createView({ argument });
    m_view->show();
    QCOMPARE(child<QComboBox>("siteComboBox")->currentIndex(), site);
    // Logins from a launch address and from the stored choice go through the same timer, so its
    // state right after show() tells whether one will follow.
    QCOMPARE(child<QTimer>("automaticLoginTimer")->isActive(), !sentId.isEmpty());
    if (sentId.isEmpty())
        return;
    // Only the id sent is checked, not whether the site accepts it.
    QTRY_COMPARE(lastLoginId(m_site->server()), sentId);
}

// The code belongs to the site chosen in the combo box, not to the typed id: "kim" with index 3 is
// sent as "kim@W". The password goes out without it.
void tst_SiteLoginWidget::idCarriesTheSiteCode()
{
    AlertCatcher alerts;
    createView();
    fillForm(QStringLiteral("kim"), QStringLiteral("secret"), 3);
    m_view->onLoginButtonClicked();
    QCOMPARE(lastLoginId(m_site->server()), QStringLiteral("kim@W"));
    QCOMPARE(
        sitesim::PhpForm(m_site->server().requests().last().body).value(QStringLiteral("userpw")),
        QStringLiteral("secret"));
}

void tst_SiteLoginWidget::failedLoginsAlert_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("alert");
    // The number of logins that reach the site: 0 where the view gives up beforehand, 1 where the
    // site itself refuses.
    QTest::addColumn<int>("requests");

    // Two blanks count as an empty id.
    QTest::newRow("empty id") << "  "
                              << "demo1234"
                              << "ID와 비밀번호를 다시 확인해 주세요." << 0;
    QTest::newRow("empty password") << "demo"
                                    << ""
                                    << "ID와 비밀번호를 다시 확인해 주세요." << 0;
    QTest::newRow("refused by the site") << "demo"
                                         << "wrong"
                                         << "아이디 또는 비밀번호를 확인해 주세요." << 1;
    // The combo box stays at 0, so the letter comes from the typed id alone. It matches no site,
    // and the alert speaks of the network although no login was sent.
    QTest::newRow("unknown site letter") << "demo@X"
                                         << "demo1234"
                                         << "네트워크 통신에 실패 하였습니다." << 0;
}

void tst_SiteLoginWidget::failedLoginsAlert()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, alert);
    QFETCH(int, requests);
    AlertCatcher alerts;
    createView();
    fillForm(id, password);
    QSignalSpy result(m_view.get(), &SiteLoginWidget::onLoginResult);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

    m_view->onLoginButtonClicked();

    // Exactly one alert, and it has been answered by the time the call above returns.
    QCOMPARE(alerts.texts(), QStringList { alert });
    // The signal reports successful logins only.
    QCOMPARE(result.count(), 0);
    QCOMPARE(m_site->server().requests("/module/member.php").size(), requests);
    // The form is usable again after the alert.
    for (const char *name : { "buttonLogin", "userIdEdit", "userPasswordEdit", "siteComboBox",
             "checkBoxAutoLogin", "checkboxLoginSave" })
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
}

void tst_SiteLoginWidget::placeholdersAreDimmerThanText_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("id") << QStringLiteral("userIdEdit");
    QTest::newRow("password") << QStringLiteral("userPasswordEdit");
}

// The login page's own sheet colours typed text and, unless the view sees to it, the
// placeholder alike; an empty field would then look filled in. Checked again after each
// change that polishes the fields anew or resolves their palettes again, as the program
// does while it builds its window around the view.
void tst_SiteLoginWidget::placeholdersAreDimmerThanText()
{
    QFETCH(QString, field);
    QFile sheet(QStringLiteral(":/qss/stylesheet/sitelogindialog.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    const QString sheetText = QString::fromUtf8(sheet.readAll());
    const QFont font = QApplication::font();
    // Set on the application, so it reaches the view made next and can be changed under it later.
    qApp->setStyleSheet(sheetText);
    SiteLoginWidget *view = createView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    auto *edit = view->findChild<QLineEdit *>(field);
    QVERIFY(edit);

    // The first entry changes nothing, to check the fresh view. The added line feed alters the
    // sheet's text but not its rules, which makes it a new sheet to apply. The changes pile up:
    // the larger font is tested with the new sheet and palette still in place.
    const std::function<void()> changes[] = {
        [] {},
        [&] { qApp->setStyleSheet(sheetText + QLatin1Char('\n')); },
        [&] { view->setPalette(QPalette(QColor(0x28, 0x28, 0x44))); },
        [&] {
            QFont larger = font;
            larger.setPointSize(font.pointSize() + 2);
            QApplication::setFont(larger);
        },
    };
    for (const auto &change : changes) {
        change();
        const QPalette palette = edit->palette();
        QCOMPARE(palette.color(QPalette::Text), QColor(Qt::white));
        // White has lightness 255, so the placeholder's must be below 255 - 64 = 191.
        QVERIFY(palette.color(QPalette::PlaceholderText).lightness()
            < palette.color(QPalette::Text).lightness() - 64);
        // The palette alone does not prove what is drawn, so the field is rendered twice: empty,
        // showing its placeholder, and then with those same words as its text.
        edit->clear();
        const int placeholderLight = lightestPixel(view, edit);
        edit->setText(edit->placeholderText());
        const int textLight = lightestPixel(view, edit);
        // With text at 255, for example, a placeholder at 206 passes and one at 207 fails.
        QVERIFY2(placeholderLight < textLight - 48,
            qPrintable(QStringLiteral("%1 vs %2").arg(placeholderLight).arg(textLight)));
    }
    // Font and sheet belong to the application and would otherwise carry over into the next row.
    QApplication::setFont(font);
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(tst_SiteLoginWidget)
#include "tst_siteloginwidget.moc"

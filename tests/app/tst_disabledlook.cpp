// How a disabled control looks with the program's style sheets, at the
// scale the test's entry sets: greyed (its darkest ink a third nearer to
// white at least) while it is disabled, and exactly as before once it is enabled again. A
// registration disables the whole work page, so the lists' painted rows,
// the detail editor's fields and its description page go grey with it; the
// set-up page disables its adult box for an adult category.
#include "app/startup.h"
#include "compose/defaultsetupview.h"
#include "compose/uploadview.h"
#include "data/settingskeys.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginesandbox.h"
#include "tests/compose/testfiles.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <memory>

namespace {

// The grey of the darkest pixel: the ink of the control's text or mark.
int darkestGrey(const QImage &image)
{
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// The control as drawn over white (a check box leaves its background
// clear); a list through its rows, without its header.
QImage look(QWidget *control)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        control = area->viewport();
    const QPixmap drawn = control->grab();
    QImage image(drawn.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, drawn);
    return image;
}

} // namespace

class tst_DisabledLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlsLookDisabled_data();
    void controlsLookDisabled();

private:
    QWidget *page(const QString &name) const
    {
        return name == QLatin1String("work") ? static_cast<QWidget *>(m_work.get()) : m_setup.get();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SiteFixture> m_site;
    std::unique_ptr<UploadView> m_work;
    std::unique_ptr<DefaultSetupView> m_setup;
};

void tst_DisabledLook::initTestCase()
{
    initSettingsStore();
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    Startup::prepareLook();
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("Show/ep1.mp4"))));
    QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("Show/ep2.mp4"))));

    m_work = std::make_unique<UploadView>();
    m_work->resize(1300, 880);
    m_work->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_work.get()));
    m_work->addContentFromPath(m_dir.filePath(QStringLiteral("Show")));
    // The description page has drawn its tool bar.
    auto *editor = m_work->findChild<QWebEngineView *>(QStringLiteral("contentEditor"));
    QVERIFY(editor);
    QTRY_VERIFY_WITH_TIMEOUT(darkestGrey(look(editor)) < 100, 60000);

    m_setup = std::make_unique<DefaultSetupView>();
    m_setup->resize(1300, 880);
    m_setup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_setup.get()));
}

void tst_DisabledLook::cleanupTestCase()
{
    m_setup.reset();
    m_work.reset();
    m_site.reset();
}

void tst_DisabledLook::controlsLookDisabled_data()
{
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QString>("control");
    // Whether the page as a whole is disabled (as a registration does), or
    // the control alone.
    QTest::addColumn<bool>("wholePage");
    const struct {
        const char *tag, *page, *control;
        bool wholePage;
    } cases[] = {
        { "content rows", "work", "contentListView", true },
        { "file rows", "work", "fileListView", true },
        { "title field", "work", "contentTitleEdit", true },
        { "poster field", "work", "postereLineEdit", true },
        { "keyword field", "work", "relatedSearchWordLineEdit", true },
        { "title item picker", "work", "titleColorPicker", true },
        { "publish box", "work", "checkBoxPrivateUpload", true },
        { "snapshot count", "work", "extractSnapshotCountSpinBox", true },
        { "description page", "work", "contentEditor", true },
        { "set-up category box", "setup", "defaultMainCateComboBox", false },
        { "set-up adult box", "setup", "checkBoxDefaultAdult", false },
    };
    for (const auto &c : cases)
        QTest::newRow(c.tag) << QString::fromLatin1(c.page) << QString::fromLatin1(c.control)
                             << c.wholePage;
}

void tst_DisabledLook::controlsLookDisabled()
{
    QFETCH(QString, pageName);
    QFETCH(QString, control);
    QFETCH(bool, wholePage);
    auto *widget = page(pageName)->findChild<QWidget *>(control);
    QVERIFY(widget);
    QVERIFY(widget->isVisible() && widget->isEnabled());
    QWidget *disabled = wholePage ? page(pageName) : widget;

    const QImage enabled = look(widget);
    const int enabledInk = darkestGrey(enabled);
    disabled->setEnabled(false);
    const int disabledInk = darkestGrey(look(widget));
    disabled->setEnabled(true);
    // Its ink stands out from white by two thirds as much as before, or less.
    QVERIFY2(3 * (255 - disabledInk) <= 2 * (255 - enabledInk),
        qPrintable(QStringLiteral("darkest grey %1 enabled, %2 disabled")
                       .arg(enabledInk)
                       .arg(disabledInk)));
    QCOMPARE(look(widget), enabled);
}

int main(int argc, char *argv[])
{
    static IsolatedHome home;
    static WebEngineSandbox sandbox;
    Startup::prepareProcess();
    QApplication app(argc, argv);
    tst_DisabledLook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_disabledlook.moc"

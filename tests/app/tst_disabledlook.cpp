// How a disabled control looks with the program's style sheets, at the
// scale the test's entry sets: greyed (its darkest ink a third nearer to
// white at least) while it is disabled, and exactly as before once it is enabled again. A
// registration disables the whole work page, so the lists' painted rows,
// the detail editor's fields and its description page go grey with it; the
// set-up page disables its adult box (and its hint) for an adult category.
// The editor's field labels grey with their fields.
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
#include <QCheckBox>
#include <QComboBox>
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
    // What disables the control: the work page as a whole (as a
    // registration does), the control alone, or an adult category chosen on
    // the set-up page.
    enum Disabler { WholePage, ControlAlone, AdultCategory };
    void setDisabled(QWidget *control, int disabledBy, bool disabled);
    QWidget *page(const QString &name) const
    {
        return name == QLatin1String("work") ? static_cast<QWidget *>(m_work.get()) : m_setup.get();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SiteFixture> m_site;
    std::unique_ptr<UploadView> m_work;
    std::unique_ptr<DefaultSetupView> m_setup;
    // The set-up page's category and adult box before an adult category.
    int m_setupCategory = -1;
    bool m_setupAdult = false;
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
    QTest::addColumn<int>("disabledBy");
    const struct {
        const char *tag, *page, *control;
        Disabler disabledBy;
    } cases[] = {
        { "content rows", "work", "contentListView", WholePage },
        { "file rows", "work", "fileListView", WholePage },
        { "title field", "work", "contentTitleEdit", WholePage },
        { "poster field", "work", "postereLineEdit", WholePage },
        { "keyword field", "work", "relatedSearchWordLineEdit", WholePage },
        { "title item picker", "work", "titleColorPicker", WholePage },
        { "publish box", "work", "checkBoxPrivateUpload", WholePage },
        { "snapshot count", "work", "extractSnapshotCountSpinBox", WholePage },
        { "description page", "work", "contentEditor", WholePage },
        { "title label", "work", "label_21", WholePage },
        { "poster label", "work", "label_22", WholePage },
        { "keyword label", "work", "label_23", WholePage },
        { "title item label", "work", "label_24", WholePage },
        { "publish label", "work", "label_26", WholePage },
        { "snapshot label", "work", "label_27", WholePage },
        { "set-up category box", "setup", "defaultMainCateComboBox", ControlAlone },
        { "set-up adult box", "setup", "checkBoxDefaultAdult", ControlAlone },
        { "set-up adult hint", "setup", "label_7", AdultCategory },
    };
    for (const auto &c : cases)
        QTest::newRow(c.tag) << QString::fromLatin1(c.page) << QString::fromLatin1(c.control)
                             << int(c.disabledBy);
}

void tst_DisabledLook::setDisabled(QWidget *control, int disabledBy, bool disabled)
{
    if (disabledBy == WholePage) {
        m_work->setEnabled(!disabled);
    } else if (disabledBy == ControlAlone) {
        control->setEnabled(!disabled);
    } else {
        auto *category = m_setup->findChild<QComboBox *>(QStringLiteral("defaultMainCateComboBox"));
        auto *adultBox = m_setup->findChild<QCheckBox *>(QStringLiteral("checkBoxDefaultAdult"));
        QVERIFY(category && adultBox);
        if (disabled) {
            m_setupCategory = category->currentIndex();
            m_setupAdult = adultBox->isChecked();
            const int adult = category->findText(QStringLiteral("성인"));
            QVERIFY(adult >= 0 && adult != m_setupCategory);
            category->setCurrentIndex(adult);
        } else {
            category->setCurrentIndex(m_setupCategory);
            adultBox->setChecked(m_setupAdult);
        }
    }
}

void tst_DisabledLook::controlsLookDisabled()
{
    QFETCH(QString, pageName);
    QFETCH(QString, control);
    QFETCH(int, disabledBy);
    auto *widget = page(pageName)->findChild<QWidget *>(control);
    QVERIFY(widget);
    QVERIFY(widget->isVisible() && widget->isEnabled());

    const QImage enabled = look(widget);
    const int enabledInk = darkestGrey(enabled);
    setDisabled(widget, disabledBy, true);
    QVERIFY(!widget->isEnabled());
    const int disabledInk = darkestGrey(look(widget));
    setDisabled(widget, disabledBy, false);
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

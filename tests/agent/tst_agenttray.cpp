// The agent's tray icon in a real freedesktop tray host (trayer) on the
// test's own display, at the resolution the test's entry sets (XVFB_DPI 96
// or 192): the icon embedded in the host and drawn at the screen's density,
// its menu on a right click in the product's face, and a notice shown as the
// tray's balloon where no notification service runs. Without trayer the
// test skips.
#include "agent/agenttray.h"
#include "agent/uploadprogresswindow.h"
#include "agent/uploadqueue.h"
#include "agent/uploadscheduler.h"
#include "data/settingskeys.h"
#include "frame/widgetutilities.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/xpointer.h"
#include "tests/common/xwindows.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Qt's own widgets of the X11 tray: the icon's window and the balloon.
QWidget *topLevelOfClass(const char *className)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    }
    return nullptr;
}

QMenu *shownMenu()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// The share of the opaque pixels of the wanted picture that the shown one
// has (nearly) alike: drawn at another density, or scaled, the edges differ.
double likeness(const QImage &shown, const QImage &wanted)
{
    int opaque = 0;
    int alike = 0;
    for (int y = 0; y < wanted.height(); ++y) {
        for (int x = 0; x < wanted.width(); ++x) {
            const QColor want = wanted.pixelColor(x, y);
            if (want.alpha() < 255)
                continue;
            ++opaque;
            const QColor got = shown.pixelColor(x, y);
            alike += qAbs(got.red() - want.red()) + qAbs(got.green() - want.green())
                    + qAbs(got.blue() - want.blue())
                < 24;
        }
    }
    return opaque ? double(alike) / opaque : 0.0;
}

} // namespace

class tst_AgentTray : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconIsEmbeddedAndSharp();
    void menuOpensOnARightClick();
    void noticeShowsAsTheTraysBalloon();

private:
    QWidget *iconWindow() const { return topLevelOfClass("QSystemTrayIconSys"); }

    QProcess m_host;
    QTemporaryDir m_dir;
    std::unique_ptr<UploadQueue> m_queue;
    std::unique_ptr<UploadScheduler> m_scheduler;
    std::unique_ptr<UploadProgressWindow> m_window;
    AgentTray *m_tray = nullptr;
};

void tst_AgentTray::initTestCase()
{
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty())
        QSKIP("no tray host: trayer is not installed (scripts/install-deps.sh installs it)");
    // A panel along the top edge, as tall as a tray of the screen's density.
    const int height = 24 * XWindows::screenDpi() / 96;
    m_host.setProcessChannelMode(QProcess::ForwardedChannels);
    m_host.start(trayer,
        { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
            QStringLiteral("--height"), QString::number(height) });
    QVERIFY(m_host.waitForStarted());
    // Given as long as the window manager's start (a GTK program on a busy machine).
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);

    initSettingsStore();
    loadProductFonts();
    QVERIFY(m_dir.isValid());
    m_queue = std::make_unique<UploadQueue>();
    QString error;
    QVERIFY2(m_queue->open(m_dir.filePath(QStringLiteral("queue.db")), error), qPrintable(error));
    m_scheduler = std::make_unique<UploadScheduler>(m_queue.get(), UploadScheduler::Options());
    m_window = std::make_unique<UploadProgressWindow>(m_scheduler.get());
    m_tray = new AgentTray(m_scheduler.get(), m_window.get(), m_window.get());
    QTRY_VERIFY(iconWindow());
}

void tst_AgentTray::cleanupTestCase()
{
    m_window.reset();
    m_scheduler.reset();
    m_queue.reset();
    m_host.terminate();
    m_host.waitForFinished();
}

// The icon's window lies inside the host's, mapped, and shows the mark as
// drawn for its size in the screen's pixels: at 192 dpi the picture of
// twice the size, not the small one enlarged.
void tst_AgentTray::iconIsEmbeddedAndSharp()
{
    QWidget *icon = iconWindow();
    const auto id = quint32(icon->winId());
    QTRY_VERIFY(XWindows::parentOf(id) != 0 && XWindows::parentOf(id) != XWindows::rootWindow());
    QVERIFY(QTest::qWaitForWindowExposed(icon));
    const qreal ratio = icon->devicePixelRatioF();
    QCOMPARE(ratio, XWindows::screenDpi() / 96.0);

    const QSize logical = icon->size();
    QVERIFY2(logical.width() >= 16 && logical.height() >= 16,
        qPrintable(QStringLiteral("%1x%2").arg(logical.width()).arg(logical.height())));
    // The mark has a picture of the window's size in the screen's pixels...
    const QSize device = logical * ratio;
    const int side = qMin(device.width(), device.height());
    QCOMPARE(m_tray->icon().actualSize(QSize(side, side)), QSize(side, side));
    // ...and the window shows it as the icon paints itself there.
    QImage wanted(device, QImage::Format_ARGB32);
    wanted.fill(Qt::transparent);
    wanted.setDevicePixelRatio(ratio);
    {
        QPainter painter(&wanted);
        m_tray->icon().paint(&painter, QRect(QPoint(), logical));
    }
    const auto shownLike = [&] {
        const QImage shown = icon->screen()->grabWindow(icon->winId()).toImage();
        return shown.size() == wanted.size() && likeness(shown, wanted) > 0.97;
    };
    QTRY_VERIFY(shownLike());
}

// A right click on the icon, as the X server delivers it, opens the menu in
// the product's face at the screen's density, inside the screen.
void tst_AgentTray::menuOpensOnARightClick()
{
    QWidget *icon = iconWindow();
    XPointer pointer;
    QVERIFY(pointer.isReady());
    const QRect onScreen = pointer.geometryOf(icon->winId());
    QVERIFY(!onScreen.isEmpty());
    pointer.moveTo(onScreen.center());
    pointer.press(3);
    pointer.release(3);
    QTRY_VERIFY(shownMenu());
    QMenu *menu = shownMenu();
    QCOMPARE(QFontInfo(menu->font()).family(), QStringLiteral("WebSubsetFont"));
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("진행 창 열기"));
    QCOMPARE(menu->devicePixelRatioF(), icon->devicePixelRatioF());
    QVERIFY(menu->screen()->availableGeometry().contains(menu->frameGeometry()));
    menu->hide();
}

// With no notification service (the test has no session bus), a notice of
// something the seller must know is the tray's balloon, in the product's face.
void tst_AgentTray::noticeShowsAsTheTraysBalloon()
{
    const QString title = QStringLiteral("업로드 큐를 저장하지 못했습니다");
    const QString text = QStringLiteral("디스크 공간이 모자랍니다");
    m_tray->announce(title, text);
    QTRY_COMPARE(m_tray->lastChannel(), QStringLiteral("tray"));
    QTRY_VERIFY(topLevelOfClass("QBalloonTip"));
    QWidget *balloon = topLevelOfClass("QBalloonTip");
    QStringList texts;
    QStringList faces;
    for (const QLabel *label : balloon->findChildren<QLabel *>()) {
        texts.append(label->text());
        faces.append(QFontInfo(label->font()).family());
    }
    QVERIFY2(
        texts.contains(title) && texts.contains(text), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(faces.count(QStringLiteral("WebSubsetFont")) == faces.size(),
        qPrintable(faces.join(QLatin1Char(' '))));
    QVERIFY(balloon->screen()->availableGeometry().contains(balloon->frameGeometry()));
}

int main(int argc, char *argv[])
{
    static IsolatedHome home;
    // The tray as the X11 embedding shows it, and notices as its balloon: no
    // session bus, so no notifier host and no notification service.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Scaled by the screen's density, as the agent is.
    prepareHighDpi();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    tst_AgentTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_agenttray.moc"

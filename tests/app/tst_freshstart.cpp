// The main window right after a fresh start under openbox, driven with the
// display server's own pointer. Every case runs in a new process of this
// binary, several times in a row: the first click after the start is the one
// that used to go wrong, and only a fresh process has a window that the
// window manager has not moved yet.
#include "frame/customalertdialog.h"
#include "shell/mainwindow.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/shownmainwindow.h"
#include "tests/common/webenginesandbox.h"
#include "tests/common/windowmanager.h"
#include "tests/common/xpointer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

const char caseVariable[] = "FRESHSTART_CASE";
constexpr int startsInARow = 5;

} // namespace

// One first action on a freshly shown window, in a child process.
class tst_FreshStartChild : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstAction();

private:
    template <typename T> T *child(const char *name) const { return m_shown.child<T>(name); }
    // Where a point of a widget is on the display, from the server's idea of
    // the window's place, not from Qt's.
    QPoint onDisplay(const QWidget *widget, const QPoint &local) const;
    void click(const QWidget *widget);
    void closeAsksFirst();
    void maximizeMaximizes();
    void captionDragFollowsThePointer();
    void siteListOpensUnderItsBox();

    ShownMainWindow m_shown;
    mainwindow *m_window = nullptr;
    XPointer m_pointer;
};

void tst_FreshStartChild::initTestCase()
{
    QVERIFY(m_pointer.isReady());
    QVERIFY(m_shown.show());
    m_window = m_shown.window();
    // The seller acts once the window stands where it opened.
    const QRect available = m_window->screen()->availableGeometry();
    QTRY_VERIFY(available.contains(m_pointer.geometryOf(m_window->winId()).center(), true));
}

QPoint tst_FreshStartChild::onDisplay(const QWidget *widget, const QPoint &local) const
{
    return m_pointer.geometryOf(m_window->winId()).topLeft() + widget->mapTo(m_window, local);
}

void tst_FreshStartChild::click(const QWidget *widget)
{
    m_pointer.moveTo(onDisplay(widget, widget->rect().center()));
    m_pointer.press();
    m_pointer.release();
}

void tst_FreshStartChild::firstAction()
{
    const QByteArray name = qgetenv(caseVariable);
    if (name == "close")
        closeAsksFirst();
    else if (name == "maximise")
        maximizeMaximizes();
    else if (name == "drag")
        captionDragFollowsThePointer();
    else if (name == "site list")
        siteListOpensUnderItsBox();
    else
        QFAIL("unknown case");
}

void tst_FreshStartChild::closeAsksFirst()
{
    // The confirmation runs its own event loop inside the close; a timer in
    // that loop sees it and refuses it, so the window stays.
    bool asked = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&asked] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<CustomAlertDialog *>(widget);
            if (dialog && dialog->isVisible()) {
                asked = true;
                dialog->reject();
            }
        }
    });
    look.start(20);
    click(child<QPushButton>("closeButton"));
    QTRY_VERIFY(asked);
    QVERIFY(m_window->isVisible());
}

void tst_FreshStartChild::maximizeMaximizes()
{
    click(child<QPushButton>("maximizeButton"));
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_VERIFY(
        m_pointer.geometryOf(m_window->winId()).contains(m_window->screen()->availableGeometry()));
}

// The window manager grabs the pointer only once it has read the request to
// move, so the pointer wiggles at the target until the window has followed.
void tst_FreshStartChild::captionDragFollowsThePointer()
{
    const QRect before = m_pointer.geometryOf(m_window->winId());
    const QLabel *title = child<QLabel>("titleLabel");
    const QPoint grip = onDisplay(title, title->rect().center());
    const QPoint travel(-100, 100);
    m_pointer.moveTo(grip);
    m_pointer.press();
    for (int step = 1; step <= 10; ++step) {
        m_pointer.moveTo(grip + travel * step / 10);
        QTest::qWait(20);
    }
    const QRect expected = before.translated(travel);
    for (int i = 0; i < 250 && m_pointer.geometryOf(m_window->winId()) != expected; ++i) {
        m_pointer.moveTo(grip + travel + QPoint(i % 2, 0));
        m_pointer.moveTo(grip + travel);
        QTest::qWait(20);
    }
    m_pointer.release();
    QTRY_COMPARE(m_pointer.geometryOf(m_window->winId()), expected);
    QTRY_COMPARE(m_window->windowHandle()->position(), expected.topLeft());
}

void tst_FreshStartChild::siteListOpensUnderItsBox()
{
    auto *box = child<QComboBox>("siteComboBox");
    click(box);
    QWidget *popup = box->view()->window();
    QTRY_VERIFY(popup->isVisible());
    // Qt lays the list's frame on the box's bottom line, give or take the
    // style's pixel.
    const QPoint under = onDisplay(box, box->rect().bottomLeft());
    QTRY_VERIFY((m_pointer.geometryOf(popup->winId()).topLeft() - under).manhattanLength() <= 2);
    QVERIFY(m_pointer.geometryOf(popup->winId()).width() >= box->width() - 2);
}

// Starts the child cases, each in a fresh process on the same display and
// window manager.
class tst_FreshStart : public QObject {
    Q_OBJECT

private slots:
    void firstActionOnAFreshStart_data();
    void firstActionOnAFreshStart();
};

void tst_FreshStart::firstActionOnAFreshStart_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : { "close", "maximise", "drag", "site list" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_FreshStart::firstActionOnAFreshStart()
{
    QFETCH(QString, name);
    for (int start = 1; start <= startsInARow; ++start) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(caseVariable), name);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            qWarning("start %d:\n%s", start, output.constData());
        QCOMPARE(child.exitCode(), 0);
    }
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(caseVariable)) {
        static IsolatedHome home;
        static WebEngineSandbox sandbox;
        Startup::prepareProcess();
        QApplication app(argc, argv);
        tst_FreshStartChild test;
        return QTest::qExec(&test, argc, argv);
    }
    // The window manager first: the children connect to a managed display.
    WindowManager windowManager;
    if (!windowManager.isReady())
        return 1;
    QCoreApplication app(argc, argv);
    tst_FreshStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_freshstart.moc"

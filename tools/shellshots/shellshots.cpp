// shellshots: runs stowline's start-up and takes pictures of its windows on
// the way: the login page, the work page after logging in as the demo
// seller, its default setup page, and the close confirmation. The pictures go
// to the folder named by SHELLSHOTS_OUT as login.png, work.png, setup.png and
// close.png; the process ends with 0 once the last is saved. With SHELLSHOTS_ADD
// set (paths separated by ':'), the work page is shot with those paths added
// to its content list. tools/screenshots.sh runs it against sitesim at scale
// factors 1 and 2.
#include "app/startup.h"
#include "compose/uploadview.h"
#include "data/settingskeys.h"
#include "frame/customalertdialog.h"
#include "shell/mainwindow.h"
#include "shell/slidingstackedwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

namespace {

Q_LOGGING_CATEGORY(lcShellshots, "paxendo.shellshots")

constexpr int pollMs = 100;
// Time for the banner and the fonts to settle before a picture.
constexpr int settleMs = 1500;

template <typename T> T *visibleTopLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

bool saveShot(QWidget *window, const QString &name)
{
    QScreen *screen = window->screen();
    const QPixmap shot
        = screen->grabWindow(0, window->frameGeometry().x(), window->frameGeometry().y(),
            window->frameGeometry().width(), window->frameGeometry().height());
    const QString path = QDir(qEnvironmentVariable("SHELLSHOTS_OUT")).filePath(name);
    const bool saved = shot.save(path);
    qCInfo(lcShellshots, "%s %s (%dx%d)", saved ? "saved" : "could not save", qPrintable(path),
        shot.width(), shot.height());
    return saved;
}

// Calls the step once the condition holds, polling.
void when(const std::function<bool()> &condition, const std::function<void()> &step)
{
    if (condition()) {
        QTimer::singleShot(settleMs, step);
        return;
    }
    QTimer::singleShot(pollMs, [condition, step] { when(condition, step); });
}

void shootCloseConfirmation(mainwindow *window)
{
    when([] { return visibleTopLevel<CustomAlertDialog>() != nullptr; },
        [] {
            CustomAlertDialog *dialog = visibleTopLevel<CustomAlertDialog>();
            const bool saved = saveShot(dialog, QStringLiteral("close.png"));
            dialog->findChild<QAbstractButton *>(QStringLiteral("negativeButton"))->click();
            QTimer::singleShot(0, [saved] { QCoreApplication::exit(saved ? 0 : 1); });
        });
    QTimer::singleShot(0, window, &QWidget::close);
}

void shootDefaultSetup(mainwindow *window)
{
    auto *stackBody = window->findChild<SlidingStackedWidget *>(QStringLiteral("stackBody"));
    when([stackBody] { return stackBody->currentIndex() == 1; },
        [window] {
            saveShot(window, QStringLiteral("setup.png"));
            shootCloseConfirmation(window);
        });
    window->findChild<QAbstractButton *>(QStringLiteral("sideTapButtonUploadDefaultSetup"))
        ->click();
}

void logIn(mainwindow *window)
{
    window->findChild<QLineEdit *>(QStringLiteral("userIdEdit"))->setText(QStringLiteral("demo"));
    window->findChild<QLineEdit *>(QStringLiteral("userPasswordEdit"))
        ->setText(QStringLiteral("demo1234"));
    auto *pager = window->findChild<SlidingStackedWidget *>(QStringLiteral("mainViewPager"));
    auto *view = window->findChild<UploadView *>(QStringLiteral("uploadView"));
    const QStringList added
        = qEnvironmentVariable("SHELLSHOTS_ADD").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    view->addContentsFromPaths(added);
    when([pager, view] { return pager->currentIndex() == 1 && !view->isScanning(); },
        [window] {
            saveShot(window, QStringLiteral("work.png"));
            shootDefaultSetup(window);
        });
    window->findChild<QAbstractButton *>(QStringLiteral("buttonLogin"))->click();
}

} // namespace

int main(int argc, char *argv[])
{
    Startup::prepareProcess();
    initSettingsStore();
    QSettings settings;
    QApplication app(argc, argv);
    when([] { return visibleTopLevel<mainwindow>() != nullptr; },
        [] {
            mainwindow *window = visibleTopLevel<mainwindow>();
            saveShot(window, QStringLiteral("login.png"));
            logIn(window);
        });
    return Startup::runWindowed(settings);
}

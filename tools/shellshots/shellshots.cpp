// shellshots: runs stowline's start-up and takes pictures of its windows and
// dialogs on the way, as a seller meets them: the login page, the work page
// after logging in as the demo seller, the file dialog of "파일 업로드", the
// work page with the entry it made, the delete question, the poster search,
// the picture dialog, the snapshot wait, the default setup page, the close
// confirmation, and the entry's registration (its wait and its closing
// message). The pictures go to the folder named by SHELLSHOTS_OUT
// (login.png, work.png, file-dialog.png, work-entry.png, delete.png,
// poster.png, picture.png, snapshot.png, setup.png, close.png,
// registering.png, registered.png); the process
// ends with 0 once the last is saved. With SHELLSHOTS_ADD set (paths
// separated by ':'), the work page is shot with those paths added to its
// content list. tools/screenshots.sh runs it against sitesim at scale
// factors 1 and 2.
#include "app/startup.h"
#include "compose/uploadview.h"
#include "data/contentdata.h"
#include "data/settingskeys.h"
#include "editor/extractsnapshotdialog.h"
#include "editor/imageuploaddialog.h"
#include "editor/postersearchdialog.h"
#include "frame/busyindicator.h"
#include "frame/customalertdialog.h"
#include "shell/mainwindow.h"
#include "shell/slidingstackedwidget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <functional>

namespace {

Q_LOGGING_CATEGORY(lcShellshots, "paxendo.shellshots")

constexpr int pollMs = 100;
// Time for the banner, the pages and the fonts to settle before a picture.
constexpr int settleMs = 1500;

template <typename T> T *visibleTopLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible()
            && found->windowHandle() && found->windowHandle()->isExposed())
            return found;
    }
    return nullptr;
}

mainwindow *window()
{
    return visibleTopLevel<mainwindow>();
}

template <typename T> T *part(const char *name)
{
    return window()->findChild<T *>(QLatin1String(name));
}

void click(const char *name)
{
    part<QAbstractButton>(name)->click();
}

bool saveShot(QWidget *shown, const QString &name)
{
    const QRect frame = shown->frameGeometry();
    const QPixmap shot
        = shown->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QDir(qEnvironmentVariable("SHELLSHOTS_OUT")).filePath(name);
    const bool saved = shot.save(path);
    qCInfo(lcShellshots, "%s %s (%dx%d)", saved ? "saved" : "could not save", qPrintable(path),
        shot.width(), shot.height());
    return saved;
}

// One picture: what to do, what shows once it is done (null until then),
// and how to leave it for the next step.
struct Step {
    QString shot;
    std::function<void()> act;
    std::function<QWidget *()> shown;
    std::function<void(QWidget *)> leave = [](QWidget *) {};
    int settle = settleMs;
};

bool allSaved = true;

void run(QList<Step> steps)
{
    if (steps.isEmpty()) {
        QCoreApplication::exit(allSaved ? 0 : 1);
        return;
    }
    const Step step = steps.takeFirst();
    const auto poll = std::make_shared<std::function<void()>>();
    *poll = [step, steps, poll] {
        QWidget *shown = step.shown();
        if (!shown) {
            QTimer::singleShot(pollMs, *poll);
            return;
        }
        QTimer::singleShot(step.settle, [step, steps, shown, poll] {
            allSaved = saveShot(shown, step.shot) && allSaved;
            step.leave(shown);
            *poll = nullptr;
            QTimer::singleShot(0, [steps] { run(steps); });
        });
    };
    // An act may open a modal dialog: the polling goes on in its loop.
    QTimer::singleShot(0, step.act);
    QTimer::singleShot(pollMs, *poll);
}

QWidget *onPage(const char *pager, int index)
{
    auto *stack = part<SlidingStackedWidget>(pager);
    return stack && stack->currentIndex() == index ? window() : nullptr;
}

template <typename T> void rejectDialog(QWidget *shown)
{
    static_cast<T *>(shown)->reject();
}

QList<Step> steps(const QString &entryFile)
{
    return {
        { QStringLiteral("login.png"), [] {}, [] { return static_cast<QWidget *>(window()); } },
        { QStringLiteral("work.png"),
            [] {
                part<UploadView>("uploadView")
                    ->addContentsFromPaths(qEnvironmentVariable("SHELLSHOTS_ADD")
                                               .split(QLatin1Char(':'), Qt::SkipEmptyParts));
                part<QLineEdit>("userIdEdit")->setText(QStringLiteral("demo"));
                part<QLineEdit>("userPasswordEdit")->setText(QStringLiteral("demo1234"));
                click("buttonLogin");
            },
            []() -> QWidget * {
                return part<UploadView>("uploadView")->isScanning() ? nullptr
                                                                    : onPage("mainViewPager", 1);
            } },
        { QStringLiteral("file-dialog.png"), [] { click("fileSelectButton"); },
            [] { return static_cast<QWidget *>(visibleTopLevel<QFileDialog>()); },
            [entryFile](QWidget *shown) {
                // Typed as a seller would: the dialog keeps the name of a
                // missing start folder in its field, which selectFile() leaves.
                auto *dialog = static_cast<QFileDialog *>(shown);
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(entryFile);
                static_cast<QDialog *>(dialog)->accept();
            } },
        { QStringLiteral("work-entry.png"), [] {},
            []() -> QWidget * {
                auto *list = part<QAbstractItemView>("contentListView");
                return list->model() && list->model()->rowCount() > 0 ? window() : nullptr;
            } },
        { QStringLiteral("delete.png"), [] { click("contentListSelectDeleteButton"); },
            [] { return static_cast<QWidget *>(visibleTopLevel<CustomAlertDialog>()); },
            rejectDialog<CustomAlertDialog> },
        { QStringLiteral("poster.png"),
            [] {
                part<QLineEdit>("postereLineEdit")->setText(QStringLiteral("garden"));
                click("searchPosterButton");
            },
            []() -> QWidget * {
                auto *dialog = visibleTopLevel<PosterSearchDialog>();
                auto *list = dialog ? dialog->findChild<QListView *>() : nullptr;
                return list && list->model()->rowCount() > 0 ? dialog : nullptr;
            },
            rejectDialog<PosterSearchDialog> },
        { QStringLiteral("picture.png"),
            [] {
                ImageUploadDialog dialog;
                dialog.exec();
            },
            [] { return static_cast<QWidget *>(visibleTopLevel<ImageUploadDialog>()); },
            rejectDialog<ImageUploadDialog> },
        // The wait alone: shown without its run, which needs a video.
        { QStringLiteral("snapshot.png"),
            [] {
                auto *dialog = new ExtractSnapshotDialog(QSharedPointer<CONTENT_DATA>::create(), 1);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->show();
            },
            [] { return static_cast<QWidget *>(visibleTopLevel<ExtractSnapshotDialog>()); },
            [](QWidget *shown) { shown->close(); } },
        { QStringLiteral("setup.png"), [] { click("sideTapButtonUploadDefaultSetup"); },
            [] { return onPage("stackBody", 1); } },
        { QStringLiteral("close.png"), [] { window()->close(); },
            [] { return static_cast<QWidget *>(visibleTopLevel<CustomAlertDialog>()); },
            rejectDialog<CustomAlertDialog> },
        // Last, back on the work page, as the agent it starts shows its own
        // window: the entry registered, the wait over the content list, then
        // the message that ends it.
        { QStringLiteral("registering.png"),
            [] {
                click("sideTapButtonUpload");
                QTimer::singleShot(1000, [] { click("registerContentButton"); });
            },
            []() -> QWidget * {
                auto *busy = part<BusyIndicator>("busyIndicator");
                return busy && busy->isVisible() ? window() : nullptr;
            },
            [](QWidget *) {}, 0 },
        { QStringLiteral("registered.png"), [] {},
            [] { return static_cast<QWidget *>(visibleTopLevel<CustomAlertDialog>()); },
            [](QWidget *shown) { static_cast<CustomAlertDialog *>(shown)->accept(); } },
    };
}

// A small file for the one entry of the work page, in the home folder the
// file dialog opens on, with an info.txt beside it for the entry's
// description; the file's name is what the dialog is given.
QString makeEntryFile()
{
    const QString name = QStringLiteral("바람의 정원 다큐멘터리 1부.txt");
    QFile file(QDir::home().filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(64 * 1024, 'x'));
    QFile info(QDir::home().filePath(QStringLiteral("info.txt")));
    if (info.open(QIODevice::WriteOnly))
        info.write(QStringLiteral("바람이 지나는 정원의 사계절을 담은 다큐멘터리입니다.").toUtf8());
    return name;
}

} // namespace

int main(int argc, char *argv[])
{
    Startup::prepareProcess();
    initSettingsStore();
    QSettings settings;
    QApplication app(argc, argv);
    // Qt's own texts (the file dialog's) in Korean, as stowline shows them.
    QTranslator translator;
    Startup::installTranslator(translator);
    const QString entryFile = makeEntryFile();
    QTimer::singleShot(0, [entryFile] {
        const auto started = std::make_shared<std::function<void()>>();
        *started = [entryFile, started] {
            if (!window()) {
                QTimer::singleShot(pollMs, *started);
                return;
            }
            *started = nullptr;
            run(steps(entryFile));
        };
        (*started)();
    });
    return Startup::runWindowed(settings);
}

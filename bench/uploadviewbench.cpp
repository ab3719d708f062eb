// The upload view under load: a drop of 1,000 single files (1,000 entries),
// then a drop of 100 folders of 1,000 files each (100 entries); for each the
// time from the call that adds the paths until the scan has ended, the
// events have run and the view has been repainted once, and the resident
// memory the entries added; then 100 switches between rows (the editor saves
// the entry it leaves and loads the next) and the time per switch. Then, in a
// fresh view each, a drop of every further count of single files (10,000 by
// default), with its time per entry beside that of the first drop: a cost that
// grows with the rows shows there.
//
//   uploadviewbench [--singles N[,N...]] [--folders N] [--files N] [--switches N]
//
// Runs on any display; under xvfb-run or with QT_QPA_PLATFORM=offscreen too.

#include "compose/uploadview.h"
#include "data/settingskeys.h"
#include "editor/contentdetaileditor.h"
#include "editor/webeditorbridge.h"
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitesim.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

struct Options {
    QList<int> singles { 1000, 10000 }; // the first with the folders and switches
    int folders = 100;
    int files = 1000;
    int switches = 100;
};

Options parseOptions(const QApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption singles(QStringLiteral("singles"),
        QStringLiteral("Single-file entries of the drops, one view each."), QStringLiteral("N,N"),
        QStringLiteral("1000,10000"));
    const QCommandLineOption folders(QStringLiteral("folders"),
        QStringLiteral("Folder entries of the second drop."), QStringLiteral("N"),
        QStringLiteral("100"));
    const QCommandLineOption files(QStringLiteral("files"), QStringLiteral("Files in each folder."),
        QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption switches(QStringLiteral("switches"),
        QStringLiteral("Row switches timed."), QStringLiteral("N"), QStringLiteral("100"));
    parser.addOptions({ singles, folders, files, switches });
    parser.process(app);
    Options options;
    options.singles.clear();
    for (const QString &count : parser.value(singles).split(QLatin1Char(',')))
        options.singles.append(qMax(1, count.toInt()));
    options.folders = qMax(1, parser.value(folders).toInt());
    options.files = qMax(1, parser.value(files).toInt());
    options.switches = qMax(1, parser.value(switches).toInt());
    return options;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool writeEmpty(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QStringList makeSingles(const QString &root, int count)
{
    QDir().mkpath(root);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << root + QStringLiteral("/movie%1.mp4").arg(i, 5, 10, QLatin1Char('0'));
        writeEmpty(paths.last());
    }
    return paths;
}

QStringList makeFolders(const QString &root, int folders, int files)
{
    QStringList paths;
    for (int f = 0; f < folders; ++f) {
        paths << root + QStringLiteral("/season%1").arg(f, 3, 10, QLatin1Char('0'));
        QDir().mkpath(paths.last());
        for (int i = 0; i < files; ++i)
            writeEmpty(paths.last() + QStringLiteral("/ep%1.mp4").arg(i, 5, 10, QLatin1Char('0')));
    }
    return paths;
}

struct Drop {
    int added = 0;
    double ms = 0;
};

// Drops the paths, waits until every entry has its row, and paints the view.
Drop measureDrop(UploadView &view, const char *what, const QStringList &paths)
{
    auto *model = view.findChild<QTreeView *>(QStringLiteral("contentListView"))->model();
    const int before = model->rowCount();
    const double memoryBefore = residentMiB();
    QElapsedTimer clock;
    clock.start();
    view.addContentsFromPaths(paths);
    while (view.isScanning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    view.repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const int added = model->rowCount() - before;
    const double memory = residentMiB() - memoryBefore;
    std::printf("%-34s %6d entries  %9.1f ms to a painted list  %7.2f KiB resident per entry\n",
        what, added, ms, added > 0 ? memory * 1024.0 / added : 0.0);
    return { added, ms };
}

void measureSwitches(UploadView &view, int switches, int folderRows)
{
    auto *list = view.findChild<QTreeView *>(QStringLiteral("contentListView"));
    auto *model = list->model();
    const int rows = model->rowCount();
    if (rows <= folderRows)
        return;
    // Between a single-file entry and a folder entry of the second drop.
    double toSingle = 0;
    double toFolder = 0;
    for (int i = 0; i < switches; ++i) {
        const bool folder = i % 2 == 1;
        const int row = folder ? rows - 1 - (i / 2) % folderRows : (i * 37) % (rows - folderRows);
        QElapsedTimer clock;
        clock.start();
        list->setCurrentIndex(model->index(row, 0));
        QCoreApplication::processEvents();
        (folder ? toFolder : toSingle) += double(clock.nsecsElapsed()) / 1e6;
    }
    const int toFolders = switches / 2;
    const int toSingles = switches - toFolders;
    std::printf("%-34s %6d switches %9.2f ms per switch (save, load, file list)\n",
        "row switches, all", switches, (toSingle + toFolder) / switches);
    std::printf("%-34s %6d switches %9.2f ms per switch\n", "  to a single-file entry", toSingles,
        toSingle / qMax(1, toSingles));
    std::printf("%-34s %6d switches %9.2f ms per switch\n", "  to a folder entry", toFolders,
        toFolder / qMax(1, toFolders));
}

// A shown upload view whose editor page is up, or null.
std::unique_ptr<UploadView> openView()
{
    auto view = std::make_unique<UploadView>();
    view->resize(1252, 850);
    view->show();
    QElapsedTimer pageClock;
    pageClock.start();
    while (!view->detailEditor()->editorBridge()->isPageConnected() && pageClock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!view->detailEditor()->editorBridge()->isPageConnected()) {
        std::fprintf(stderr, "uploadviewbench: the editor page did not come up\n");
        return nullptr;
    }
    return view;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit()); // owner-only, the bench's own
    QStandardPaths::setTestModeEnabled(true);
    // The detail editor's page: as root Chromium runs only without its sandbox.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    initSettingsStore();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Options options = parseOptions(app);

    // The editor's page comes from a sitesim of its own, so each switch saves
    // and loads through the real page.
    QTemporaryDir siteDir;
    sitesim::Server server;
    sitesim::installEndpoints(server);
    const QString conf = siteDir.filePath(QStringLiteral("site.conf"));
    if (!siteDir.isValid() || !server.start() || !sitesim::writeSiteConf(server, conf)) {
        std::fprintf(stderr, "uploadviewbench: no sitesim\n");
        return 1;
    }
    qputenv("PAXENDO_SITE_CONF", conf.toLocal8Bit());

    QTemporaryDir tree;
    const int mostSingles = *std::max_element(options.singles.begin(), options.singles.end());
    std::printf("making %d single files and %d folders of %d files in %s\n", mostSingles,
        options.folders, options.files, qPrintable(tree.path()));
    const QStringList singles = makeSingles(tree.filePath(QStringLiteral("singles")), mostSingles);
    const QStringList folders
        = makeFolders(tree.filePath(QStringLiteral("folders")), options.folders, options.files);

    // Titles long enough for the editor's title rule, so every save stores.
    SettingsKeys::titleHeader.write(QStringLiteral("[벤치마크 자료]"));
    std::unique_ptr<UploadView> view = openView();
    if (!view)
        return 1;
    std::printf("resident before: %.1f MiB\n", residentMiB());
    const Drop first
        = measureDrop(*view, "drop of single files", singles.mid(0, options.singles.first()));
    measureDrop(*view, "drop of folders", folders);
    measureSwitches(*view, options.switches, options.folders);
    std::printf("resident after: %.1f MiB\n", residentMiB());
    view.reset();
    for (int i = 1; i < options.singles.size(); ++i) {
        view = openView();
        if (!view)
            return 1;
        const Drop drop = measureDrop(
            *view, "drop of single files, fresh view", singles.mid(0, options.singles.at(i)));
        std::printf("%-34s time per entry %.2f x that of %d entries\n", "",
            (drop.ms / qMax(1, drop.added)) / (first.ms / qMax(1, first.added)), first.added);
        view.reset();
    }
    return 0;
}

// The upload view under load, beside a bare list doing the same work the
// plainest way, in paired rounds. Cases:
//   - a drop of 1,000 single files, and of 10,000, each into a fresh view;
//   - one folder of 1,000 files dropped onto the list of 10,000 rows;
//   - a drop of 100 folders of 1,000 files each onto the list of 1,000 rows;
//   - one folder of 100,000 files into a fresh view, until its row is
//     current and its file list painted;
//   - row switches between single-file entries and to an entry of 10,000
//     files: the whole switch (the detail editor saves the entry it leaves
//     and loads the next, until both lists have had their paint) and the
//     lists' side of it alone (the file list set to the entry and both
//     lists painted into pictures, once the editor's page is still).
// A drop is timed from the call that adds the paths until the scan has
// ended and both lists have had their paint event. The paint is waited for,
// not forced: a window holding a web view paints between the view's frames. The bare side
// stats (or walks) each path on the GUI thread, keeps the file paths, and
// lists one row per path in a plain tree view over a string list model; its
// file list is a second such view. Ratios are the medians of the rounds' own
// ratios (ours / bare). Resident memory per entry is measured in the first
// round only, when the process has no freed memory to reuse.
//
// The run is made twice: first in a child pinned to CPUs 0 and 1 (taskset),
// then in this process on all CPUs; both are printed side by side.
//
//   uploadviewbench [--rounds N] [--switches N] [--singles N] [--many N]
//                   [--folders N] [--files N] [--wide N] [--big N]
//
// Needs a display that holds both windows side by side, 1920 pixels wide:
// XVFB_SCREEN=1920x1080x24 cmake/xvfb-exec.sh build/bin/uploadviewbench

#include "bench/pairedrounds.h"
#include "compose/filelistmodel.h"
#include "compose/uploadview.h"
#include "data/entrydata.h"
#include "data/settingskeys.h"
#include "editor/contentdetaileditor.h"
#include "editor/webeditorbridge.h"
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitesim.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    int rounds = 3;
    int switches = 20; // per round and kind
    int singles = 1000;
    int many = 10000;
    int folders = 100;
    int files = 1000;
    int wide = 10000; // files of the entry switched to
    int big = 100000;
    QString tree; // made here when empty
    bool child = false;
};

Options parseOptions(const QApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    struct Count {
        const char *name;
        const char *what;
        int Options::*field;
    };
    const Count counts[] = { { "rounds", "Paired rounds.", &Options::rounds },
        { "switches", "Switches of each kind per round.", &Options::switches },
        { "singles", "Single files of the first drop.", &Options::singles },
        { "many", "Single files of the large drop.", &Options::many },
        { "folders", "Folders of the folder drop.", &Options::folders },
        { "files", "Files in each of those folders.", &Options::files },
        { "wide", "Files of the entry switched to.", &Options::wide },
        { "big", "Files of the one large folder.", &Options::big } };
    Options options;
    QList<QCommandLineOption> added;
    for (const Count &count : counts) {
        added.append(QCommandLineOption(QLatin1String(count.name), QLatin1String(count.what),
            QStringLiteral("N"), QString::number(options.*count.field)));
    }
    const QCommandLineOption tree(QStringLiteral("tree"),
        QStringLiteral("Folder of the test files, made by an earlier run."), QStringLiteral("DIR"));
    const QCommandLineOption child(
        QStringLiteral("child"), QStringLiteral("Print the figures for the parent run only."));
    parser.addOptions(added);
    parser.addOption(tree);
    parser.addOption(child);
    parser.process(app);
    for (int i = 0; i < int(std::size(counts)); ++i)
        options.*counts[i].field = qMax(1, parser.value(added.at(i)).toInt());
    options.tree = parser.value(tree);
    options.child = parser.isSet(child);
    return options;
}

double residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

double elapsedMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The test trees ------------------------------------------------------------

bool writeEmpty(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QString numbered(const QString &folder, const char *stem, int i)
{
    return folder + QLatin1Char('/') + QLatin1String(stem)
        + QStringLiteral("%1.mp4").arg(i, 6, 10, QLatin1Char('0'));
}

QStringList makeSingles(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << numbered(folder, "movie", i);
        writeEmpty(paths.last());
    }
    return paths;
}

QString makeFolder(const QString &folder, int files)
{
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i)
        writeEmpty(numbered(folder, "ep", i));
    return folder;
}

struct Trees {
    QStringList singles; // as many as the largest drop
    QStringList folders;
    QString extraFolder; // dropped onto the list of many rows
    QString wideFolder;
    QString bigFolder;
};

// Makes the trees, or finds those an earlier run made under root.
Trees makeTrees(const QString &root, const Options &options, bool make)
{
    Trees trees;
    const int singles = qMax(options.singles, options.many);
    const QString singleFolder = root + QStringLiteral("/singles");
    if (make) {
        trees.singles = makeSingles(singleFolder, singles);
    } else {
        for (int i = 0; i < singles; ++i)
            trees.singles << numbered(singleFolder, "movie", i);
    }
    for (int f = 0; f < options.folders; ++f) {
        const QString folder
            = root + QStringLiteral("/folders/season%1").arg(f, 3, 10, QLatin1Char('0'));
        trees.folders << (make ? makeFolder(folder, options.files) : folder);
    }
    trees.extraFolder = root + QStringLiteral("/extra");
    trees.wideFolder = root + QStringLiteral("/wide");
    trees.bigFolder = root + QStringLiteral("/big");
    if (make) {
        makeFolder(trees.extraFolder, options.files);
        makeFolder(trees.wideFolder, options.wide);
        makeFolder(trees.bigFolder, options.big);
    }
    return trees;
}

// Waits until each widget has had a paint event after the call: a window
// holding a web view paints when its web view's frame allows, not at
// repaint(), so the paint itself is waited for.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::initializer_list<QWidget *> widgets)
        : m_widgets(widgets)
    {
        for (QWidget *widget : m_widgets) {
            widget->installEventFilter(this);
            widget->update();
        }
    }
    void wait()
    {
        while (m_painted.size() < int(m_widgets.size()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted.insert(watched);
        return false;
    }

private:
    std::vector<QWidget *> m_widgets;
    QSet<QObject *> m_painted;
};

// Paints the lists' viewports into pictures: the lists' own work, whatever
// the window's frames wait for.
void renderViewports(std::initializer_list<QTreeView *> lists)
{
    for (QTreeView *list : lists) {
        QPixmap picture(list->viewport()->size());
        list->viewport()->render(&picture);
    }
}

// The two sides ----------------------------------------------------------

const QSize viewSize(1252, 850);

// The plainest list of the same entries: a row per path, its files' paths
// kept, and a file list showing those of one entry.
class BareLists {
public:
    BareLists()
    {
        auto *layout = new QHBoxLayout(&m_window);
        for (QTreeView *view : { &m_entryView, &m_fileView }) {
            view->setRootIsDecorated(false);
            view->setUniformRowHeights(true);
            layout->addWidget(view);
        }
        m_entryView.setModel(&m_entryModel);
        m_fileView.setModel(&m_fileModel);
        // Beside the upload view: a window the other covers is not painted.
        m_window.setGeometry(viewSize.width() + 10, 0, 600, viewSize.height());
        m_window.show();
    }

    void add(const QStringList &paths)
    {
        PaintWatch painted { m_entryView.viewport() };
        QStringList names = m_entryModel.stringList();
        for (const QString &path : paths) {
            const QFileInfo info(path);
            QStringList files;
            if (info.isDir()) {
                QDirIterator walk(path, QDir::Files, QDirIterator::Subdirectories);
                while (walk.hasNext())
                    files << walk.next();
            } else if (info.size() >= 0) {
                files << path;
            }
            m_files.push_back(files);
            names << info.fileName();
        }
        m_entryModel.setStringList(names);
        painted.wait();
    }
    void show(int row)
    {
        PaintWatch painted { m_entryView.viewport(), m_fileView.viewport() };
        m_fileModel.setStringList(m_files.at(std::size_t(row)));
        painted.wait();
    }
    // The file list set to the row's files and both lists painted into
    // pictures.
    void render(int row)
    {
        m_fileModel.setStringList(m_files.at(std::size_t(row)));
        renderViewports({ &m_entryView, &m_fileView });
    }
    int rows() const { return int(m_files.size()); }

private:
    QWidget m_window;
    QTreeView m_entryView;
    QTreeView m_fileView;
    QStringListModel m_entryModel;
    QStringListModel m_fileModel;
    std::vector<QStringList> m_files;
};

// A shown upload view whose editor page is up, or null.
std::unique_ptr<UploadView> openView()
{
    auto view = std::make_unique<UploadView>();
    view->setGeometry(QRect(QPoint(0, 0), viewSize));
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

QTreeView *listOf(UploadView &view, const char *name)
{
    return view.findChild<QTreeView *>(QLatin1String(name));
}

// Drops the paths and waits until every entry has its row and, when wanted,
// the first row is current with its file list shown; then paints.
double dropInto(UploadView &view, const QStringList &paths, bool untilCurrent)
{
    QTreeView *list = listOf(view, "contentListView");
    QTreeView *files = listOf(view, "fileListView");
    QElapsedTimer clock;
    clock.start();
    view.addContentsFromPaths(paths);
    while (view.isScanning()
        || (untilCurrent && (!list->currentIndex().isValid() || files->model()->rowCount() == 0)))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    PaintWatch { list->viewport(), files->viewport() }.wait();
    return elapsedMs(clock);
}

double bareDrop(BareLists &bare, const QStringList &paths, bool untilCurrent)
{
    QElapsedTimer clock;
    clock.start();
    bare.add(paths);
    if (untilCurrent)
        bare.show(0);
    return elapsedMs(clock);
}

// The figures ------------------------------------------------------------

struct Figure {
    std::vector<double> ours;
    std::vector<double> bare;
    double kibPerEntry = -1;
};

using Figures = QMap<QString, Figure>;

struct Case {
    const char *key;
    const char *label;
    double targetMs;
    double targetKiB; // per entry; 0 for none
};

const Case cases[] = {
    { "singles", "drop of 1,000 single files", 300, 10 },
    { "many", "drop of 10,000 single files", 2000, 0 },
    { "extra", "1,000-file folder onto 10,000 rows", 300, 0 },
    { "folders", "100 folders x 1,000 files", 1000, 40 },
    { "big", "one folder of 100,000 files", 2000, 0 },
    { "switch", "row switch, lists' side", 16, 0 },
    { "switchAll", "row switch, whole", 0, 0 },
    { "wide", "to a 10,000-file entry, lists' side", 50, 0 },
    { "wideAll", "to a 10,000-file entry, whole", 0, 0 },
};

// The lists' side of a switch to row: the file list set to its entry and
// both lists painted into pictures.
double listSideSwitch(UploadView &view, int row)
{
    QTreeView *list = listOf(view, "contentListView");
    QTreeView *files = listOf(view, "fileListView");
    auto *fileModel = qobject_cast<FileListModel *>(files->model());
    const QVariant record = list->model()->index(row, 0).data(EntryDataRole);
    QElapsedTimer clock;
    clock.start();
    fileModel->setEntry(contentFromVariant(record));
    renderViewports({ list, files });
    return elapsedMs(clock);
}

double wholeSwitch(UploadView &view, int row)
{
    QTreeView *list = listOf(view, "contentListView");
    QElapsedTimer clock;
    clock.start();
    PaintWatch painted { list->viewport(), listOf(view, "fileListView")->viewport() };
    list->setCurrentIndex(list->model()->index(row, 0));
    painted.wait();
    return elapsedMs(clock);
}

// Lets the editor's page finish what the last switch gave it: the window
// holding it paints only between the page's frames.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// The whole switches first, then the lists' side alone beside the bare list,
// once the page is still.
void measureSwitches(
    UploadView &view, BareLists &bare, int singles, int wideRow, int switches, Figures &figures)
{
    const auto rowOf = [singles](int i) { return (i * 37) % singles; };
    for (int i = 0; i < switches; ++i) {
        figures["switchAll"].ours.push_back(wholeSwitch(view, rowOf(i)));
        figures["wideAll"].ours.push_back(wholeSwitch(view, wideRow));
    }
    settle();
    for (int i = 0; i < switches; ++i) {
        const struct {
            const char *key;
            int row;
        } targets[] = { { "switch", rowOf(i) }, { "wide", wideRow } };
        for (const auto &target : targets) {
            figures[target.key].ours.push_back(listSideSwitch(view, target.row));
            QElapsedTimer clock;
            clock.start();
            bare.render(target.row);
            figures[target.key].bare.push_back(elapsedMs(clock));
        }
    }
}

// One round of every case; false when a view did not come up.
bool runRound(const Trees &trees, const Options &options, bool first, Figures &figures)
{
    const auto memoryOf = [first, &figures](const char *key, double before, int entries) {
        if (first)
            figures[key].kibPerEntry = (residentKiB() - before) / entries;
    };
    {
        std::unique_ptr<UploadView> view = openView();
        if (!view)
            return false;
        BareLists bare;
        double before = residentKiB();
        const QStringList singles = trees.singles.mid(0, options.singles);
        figures["singles"].ours.push_back(dropInto(*view, singles, true));
        memoryOf("singles", before, options.singles);
        figures["singles"].bare.push_back(bareDrop(bare, singles, true));
        before = residentKiB();
        figures["folders"].ours.push_back(dropInto(*view, trees.folders, false));
        memoryOf("folders", before, options.folders);
        figures["folders"].bare.push_back(bareDrop(bare, trees.folders, false));
        dropInto(*view, { trees.wideFolder }, false);
        bare.add({ trees.wideFolder });
        measureSwitches(*view, bare, options.singles, bare.rows() - 1, options.switches, figures);
    }
    {
        std::unique_ptr<UploadView> view = openView();
        if (!view)
            return false;
        BareLists bare;
        const QStringList many = trees.singles.mid(0, options.many);
        figures["many"].ours.push_back(dropInto(*view, many, true));
        figures["many"].bare.push_back(bareDrop(bare, many, true));
        figures["extra"].ours.push_back(dropInto(*view, { trees.extraFolder }, false));
        figures["extra"].bare.push_back(bareDrop(bare, { trees.extraFolder }, false));
    }
    {
        std::unique_ptr<UploadView> view = openView();
        if (!view)
            return false;
        BareLists bare;
        figures["big"].ours.push_back(dropInto(*view, { trees.bigFolder }, true));
        figures["big"].bare.push_back(bareDrop(bare, { trees.bigFolder }, true));
    }
    return true;
}

struct Summary {
    double ours = 0;
    double bare = 0;
    double ratio = 0;
    double kib = -1;
};

QMap<QString, Summary> summarise(const Figures &figures)
{
    QMap<QString, Summary> summary;
    for (auto it = figures.begin(); it != figures.end(); ++it) {
        const Figure &figure = it.value();
        summary[it.key()]
            = Summary { PairedRounds::median(figure.ours), PairedRounds::median(figure.bare),
                  figure.bare.empty() ? 0.0 : PairedRounds::medianRatio(figure.ours, figure.bare),
                  figure.kibPerEntry };
    }
    return summary;
}

// "figure key ours bare ratio KiB" lines, for the parent.
void printMachine(const QMap<QString, Summary> &summary)
{
    for (auto it = summary.begin(); it != summary.end(); ++it)
        std::printf("figure %s %.3f %.3f %.4f %.3f\n", qPrintable(it.key()), it->ours, it->bare,
            it->ratio, it->kib);
}

QMap<QString, Summary> parseMachine(const QByteArray &output)
{
    QMap<QString, Summary> summary;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 6 && fields.first() == "figure")
            summary[QString::fromLatin1(fields.at(1))] = Summary { fields.at(2).toDouble(),
                fields.at(3).toDouble(), fields.at(4).toDouble(), fields.at(5).toDouble() };
    }
    return summary;
}

QString cell(const Summary &summary, bool hasBare)
{
    if (!hasBare)
        return QStringLiteral("%1 ms").arg(summary.ours, 8, 'f', 2).leftJustified(34);
    return QStringLiteral("%1 ms %2 ms %3 x")
        .arg(summary.ours, 8, 'f', 2)
        .arg(summary.bare, 8, 'f', 2)
        .arg(summary.ratio, 6, 'f', 2)
        .leftJustified(34);
}

void printTable(
    const QMap<QString, Summary> &all, const QMap<QString, Summary> &pinned, const Options &options)
{
    std::printf("\nmedians of %d paired rounds; ratio = ours / bare list, median of the rounds' "
                "ratios\n",
        options.rounds);
    std::printf("%-38s %-10s %-34s %-34s\n", "", "target", "all CPUs: ours, bare, ratio",
        "CPUs 0,1: ours, bare, ratio");
    for (const Case &c : cases) {
        const QString key = QLatin1String(c.key);
        const bool hasBare = all.value(key).bare > 0;
        const QString target
            = c.targetMs > 0 ? QStringLiteral("<= %1 ms").arg(c.targetMs) : QStringLiteral("-");
        std::printf("%-38s %-10s %s %s\n", c.label, qPrintable(target),
            qPrintable(cell(all.value(key), hasBare)),
            pinned.contains(key) ? qPrintable(cell(pinned.value(key), hasBare)) : "(no run)");
    }
    std::printf("\nresident memory added per entry (first round)\n");
    for (const Case &c : cases) {
        if (c.targetKiB <= 0)
            continue;
        const QString key = QLatin1String(c.key);
        std::printf("%-38s <= %-7.0f %8.2f KiB %25s %8.2f KiB\n", c.label, c.targetKiB,
            all.value(key).kib, "", pinned.value(key).kib);
    }
}

// The same run in a child pinned to CPUs 0 and 1, on the same trees.
QMap<QString, Summary> runPinned(const QString &tree, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList childArguments { QStringLiteral("-c"), QStringLiteral("0,1"),
        QCoreApplication::applicationFilePath(), QStringLiteral("--child"),
        QStringLiteral("--tree"), tree };
    childArguments << arguments;
    child.start(QStringLiteral("taskset"), childArguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "uploadviewbench: the pinned run failed\n");
        return {};
    }
    return parseMachine(child.readAllStandardOutput());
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
    QStringList passed = QCoreApplication::arguments().mid(1);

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

    QTemporaryDir made;
    const QString root = options.tree.isEmpty() ? made.path() : options.tree;
    if (!options.child)
        std::printf("making the test files in %s\n", qPrintable(root));
    const Trees trees = makeTrees(root, options, options.tree.isEmpty());
    QMap<QString, Summary> pinned;
    if (!options.child) {
        std::printf("the run pinned to CPUs 0,1 first, then on all CPUs\n");
        pinned = runPinned(root, passed);
    }

    // Titles long enough for the editor's title rule, so every save stores.
    SettingsKeys::titleHeader.write(QStringLiteral("[벤치마크 자료]"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() < viewSize.width() + 10 + 600 || screen.height() < viewSize.height())
        std::fprintf(stderr, "uploadviewbench: the screen is too small for both windows\n");
    Figures figures;
    for (int round = 0; round < options.rounds; ++round) {
        if (!runRound(trees, options, round == 0, figures))
            return 1;
    }
    if (options.child) {
        printMachine(summarise(figures));
        return 0;
    }
    printTable(summarise(figures), pinned, options);
    return 0;
}

// Makes and shows the detail editor (the time of each, and until its page
// is connected), then switches it between entries as the upload view does when
// the current row changes (save, then show the next entry) and prints the
// median time per switch for short and long descriptions: the switch as the
// GUI thread waits for it, the switch until the page shows the new entry,
// and the switch after a key reached the page (which makes the save read
// the page), beside the bare page read. Runs against an in-process sitesim;
// needs a display (cmake/xvfb-exec.sh gives one).
//
//   editorswitchbench [--switches N]
//   editorswitchbench --reference OTHER [--rounds R] [--switches N]
//
// With --reference, OTHER is this bench built from another commit: the two
// run in turn, R rounds each, and the figures are printed side by side with
// the median of the rounds' own ratios.

#include "bench/pairedrounds.h"
#include "editor/contentdetaileditor.h"
#include "editor/webeditorbridge.h"
#include "frame/entryrow.h"
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitesim.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMap>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// The figures in the order they are printed: key, then what it measures.
const std::pair<const char *, const char *> figureNames[] = {
    { "made", "editor made" },
    { "shown", "editor shown (show() returns)" },
    { "ready", "from show() to the page connected" },
    { "read", "page read, 1 KB" },
    { "switch1k", "switch, 1 KB descriptions" },
    { "switch100k", "switch, 100 KB descriptions" },
    { "shown100k", "switch until the page shows it, 100 KB" },
    { "edited100k", "switch after a key in the page, 100 KB" },
};

using Figures = QMap<QString, double>;

// A description of about the given size: paragraphs of Korean text with a
// picture every tenth paragraph, as a seller's post looks.
QString descriptionOf(int bytes)
{
    QString html;
    for (int i = 0; html.size() * 2 < bytes; ++i) {
        html += QStringLiteral("<p>%1번째 문단: 고화질 원본 자료이며 자막이 포함되어 있습니다.</p>")
                    .arg(i);
        if (i % 10 == 9)
            html += QStringLiteral("<img src=\"http://127.0.0.1:1/%1.jpg\" width=\"700\">").arg(i);
    }
    return html;
}

QSharedPointer<CONTENT_DATA> entryIn(QStandardItemModel &rows, const QString &description)
{
    auto record = newContentRecord();
    record->title = QStringLiteral("[영화] 벤치마크용 자료의 제목 %1").arg(rows.rowCount());
    record->description = description;
    record->item->setData(QVariant::fromValue(record), EntryDataRole);
    rows.appendRow(record->item);
    return record;
}

double medianOf(int n, const std::function<void(int)> &step)
{
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer clock;
        clock.start();
        step(i);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return PairedRounds::median(times);
}

// A key that moves nothing in the text, as a user's first key in the page.
void pressKeyIn(QWidget *page)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &press);
    QCoreApplication::sendEvent(page, &release);
}

// Measures in this process; false when the page did not come up or a
// description changed on the way.
bool measure(int switches, Figures &figures)
{
    QTemporaryDir dir;
    sitesim::Server server;
    sitesim::installEndpoints(server);
    const QString conf = dir.filePath(QStringLiteral("site.conf"));
    if (!dir.isValid() || !server.start() || !sitesim::writeSiteConf(server, conf)) {
        std::fprintf(stderr, "editorswitchbench: no sitesim\n");
        return false;
    }
    qputenv("PAXENDO_SITE_CONF", conf.toLocal8Bit());

    QElapsedTimer clock;
    clock.start();
    ContentDetailEditor editor;
    figures[QStringLiteral("made")] = clock.nsecsElapsed() / 1e6;
    clock.restart();
    editor.show();
    figures[QStringLiteral("shown")] = clock.nsecsElapsed() / 1e6;
    while (!editor.editorBridge()->isPageConnected() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    figures[QStringLiteral("ready")] = clock.nsecsElapsed() / 1e6;
    auto *view = editor.findChild<QWebEngineView *>(QStringLiteral("contentEditor"));
    if (!editor.editorBridge()->isPageConnected() || !view || !view->focusProxy()) {
        std::fprintf(stderr, "editorswitchbench: the editor page did not come up\n");
        return false;
    }
    QWidget *page = view->focusProxy();

    QStandardItemModel rows;
    const auto shortA = entryIn(rows, descriptionOf(1000));
    const auto shortB = entryIn(rows, descriptionOf(1000));
    const auto longA = entryIn(rows, descriptionOf(100000));
    const auto longB = entryIn(rows, descriptionOf(100000));
    const auto switchOnce = [&editor](QStandardItem *a, QStandardItem *b, int i) {
        editor.onContentEditorSave();
        editor.setContentItem(i % 2 == 0 ? b : a);
    };

    editor.setContentItem(shortA->item);
    figures[QStringLiteral("read")]
        = medianOf(switches, [&editor](int) { editor.editorBridge()->readNow(); });
    figures[QStringLiteral("switch1k")]
        = medianOf(switches, [&](int i) { switchOnce(shortA->item, shortB->item, i); });
    // Each measurement starts from a page that has taken everything pushed.
    editor.setContentItem(longA->item);
    editor.editorBridge()->readNow();
    figures[QStringLiteral("switch100k")]
        = medianOf(switches, [&](int i) { switchOnce(longA->item, longB->item, i); });
    editor.setContentItem(longA->item);
    editor.editorBridge()->readNow();
    figures[QStringLiteral("shown100k")] = medianOf(switches, [&](int i) {
        switchOnce(longA->item, longB->item, i);
        editor.editorBridge()->readNow();
    });
    editor.setContentItem(longA->item);
    editor.editorBridge()->readNow();
    figures[QStringLiteral("edited100k")] = medianOf(switches, [&](int i) {
        pressKeyIn(page);
        switchOnce(longA->item, longB->item, i);
    });
    editor.editorBridge()->readNow();
    editor.onContentEditorSave();
    return longA->description == descriptionOf(100000)
        && longB->description == descriptionOf(100000)
        && shortB->description == descriptionOf(1000);
}

// One measuring run of a bench program: its figures, or none.
Figures runOnce(const QString &program, int switches)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(program,
        { QStringLiteral("--measure"), QStringLiteral("--switches"), QString::number(switches) });
    Figures figures;
    if (!run.waitForFinished(-1) || run.exitCode() != 0)
        return figures;
    for (const QByteArray &line : run.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3 && fields.at(0) == "figure")
            figures[QString::fromLatin1(fields.at(1))] = fields.at(2).toDouble();
    }
    return figures;
}

int compare(const QString &reference, int rounds, int switches)
{
    const QString self = QCoreApplication::applicationFilePath();
    QMap<QString, std::vector<double>> before;
    QMap<QString, std::vector<double>> after;
    for (int round = 0; round < rounds; ++round) {
        // Who goes first alternates, so neither side always finds a warm machine.
        const bool referenceFirst = round % 2 == 0;
        const Figures first = runOnce(referenceFirst ? reference : self, switches);
        const Figures second = runOnce(referenceFirst ? self : reference, switches);
        const Figures &old = referenceFirst ? first : second;
        const Figures &now = referenceFirst ? second : first;
        if (old.isEmpty() || now.isEmpty()) {
            std::fprintf(stderr, "editorswitchbench: a run failed in round %d\n", round + 1);
            return 1;
        }
        for (const auto &[key, what] : figureNames) {
            Q_UNUSED(what)
            before[QLatin1String(key)].push_back(old.value(QLatin1String(key)));
            after[QLatin1String(key)].push_back(now.value(QLatin1String(key)));
        }
    }
    std::printf(
        "%d rounds of %d switches, the two programs in turn; medians in ms:\n", rounds, switches);
    std::printf("%-42s %12s %12s %16s\n", "", "reference", "this build", "paired ratio");
    for (const auto &[key, what] : figureNames) {
        const std::vector<double> &old = before[QLatin1String(key)];
        const std::vector<double> &now = after[QLatin1String(key)];
        std::printf("%-42s %12.2f %12.2f %16.3f\n", what, PairedRounds::median(old),
            PairedRounds::median(now), PairedRounds::medianRatio(now, old));
    }
    std::printf("(paired ratio: this build / reference, median of the rounds' ratios)\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption switchOption(QStringLiteral("switches"),
        QStringLiteral("Switches per measurement."), QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption referenceOption(QStringLiteral("reference"),
        QStringLiteral("This bench built from another commit, to run in turn with this one."),
        QStringLiteral("program"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
        QStringLiteral("Rounds of each program with --reference."), QStringLiteral("R"),
        QStringLiteral("5"));
    const QCommandLineOption measureOption(
        QStringLiteral("measure"), QStringLiteral("Print the figures for a comparing run."));
    parser.addOptions({ switchOption, referenceOption, roundsOption, measureOption });
    parser.process(app);
    const int switches = qMax(2, parser.value(switchOption).toInt());

    if (parser.isSet(referenceOption))
        return compare(
            parser.value(referenceOption), qMax(1, parser.value(roundsOption).toInt()), switches);

    Figures figures;
    const bool kept = measure(switches, figures);
    for (const auto &[key, what] : figureNames) {
        const double ms = figures.value(QLatin1String(key));
        if (parser.isSet(measureOption))
            std::printf("figure\t%s\t%f\n", key, ms);
        else
            std::printf("%-42s median %8.2f ms\n", what, ms);
    }
    if (!parser.isSet(measureOption))
        std::printf("descriptions unchanged after the switches: %s\n", kept ? "yes" : "NO");
    return kept ? 0 : 2;
}

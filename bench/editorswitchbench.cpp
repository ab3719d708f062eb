// Switches the detail editor between entries as the upload view does when
// the current row changes (save through the page, then show the next entry)
// and prints the time per switch for short and long descriptions, beside the
// bare page read that every save waits for. Runs against an in-process
// sitesim; needs a display (cmake/xvfb-exec.sh gives one).
//
//   editorswitchbench [--switches N]

#include "editor/contentdetaileditor.h"
#include "editor/webeditorbridge.h"
#include "frame/entryrow.h"
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitesim.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

struct Figures {
    double meanMs = 0;
    double medianMs = 0;
    double maxMs = 0;
};

Figures figuresOf(QVector<double> times)
{
    Figures figures;
    if (times.isEmpty())
        return figures;
    std::sort(times.begin(), times.end());
    for (double t : qAsConst(times))
        figures.meanMs += t;
    figures.meanMs /= times.size();
    figures.medianMs = times.at(times.size() / 2);
    figures.maxMs = times.last();
    return figures;
}

void print(const char *what, const Figures &figures, const Figures &baseline)
{
    std::printf("%-34s mean %7.2f ms  median %7.2f ms  max %7.2f ms  (%.1f x the read)\n", what,
        figures.meanMs, figures.medianMs, figures.maxMs,
        baseline.medianMs > 0 ? figures.medianMs / baseline.medianMs : 0.0);
}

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

// Each switch: save the shown entry through the page, then show the other.
QVector<double> switchTimes(ContentDetailEditor &editor, QStandardItem *a, QStandardItem *b, int n)
{
    QVector<double> times;
    editor.setContentItem(a);
    for (int i = 0; i < n; ++i) {
        QElapsedTimer clock;
        clock.start();
        editor.onContentEditorSave();
        editor.setContentItem(i % 2 == 0 ? b : a);
        times.append(clock.nsecsElapsed() / 1e6);
    }
    return times;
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
        QStringLiteral("Switches per measurement."), QStringLiteral("N"), QStringLiteral("100"));
    parser.addOption(switchOption);
    parser.process(app);
    const int switches = qMax(2, parser.value(switchOption).toInt());

    QTemporaryDir dir;
    sitesim::Server server;
    sitesim::installEndpoints(server);
    const QString conf = dir.filePath(QStringLiteral("site.conf"));
    if (!dir.isValid() || !server.start() || !sitesim::writeSiteConf(server, conf)) {
        std::fprintf(stderr, "editorswitchbench: no sitesim\n");
        return 1;
    }
    qputenv("PAXENDO_SITE_CONF", conf.toLocal8Bit());

    ContentDetailEditor editor;
    editor.show();
    QElapsedTimer start;
    start.start();
    while (!editor.editorBridge()->isPageConnected() && start.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!editor.editorBridge()->isPageConnected()) {
        std::fprintf(stderr, "editorswitchbench: the editor page did not come up\n");
        return 1;
    }
    std::printf("editor page ready after %lld ms\n", static_cast<long long>(start.elapsed()));

    QStandardItemModel rows;
    const auto shortA = entryIn(rows, descriptionOf(1000));
    const auto shortB = entryIn(rows, descriptionOf(1000));
    const auto longA = entryIn(rows, descriptionOf(100000));
    const auto longB = entryIn(rows, descriptionOf(100000));

    editor.setContentItem(shortA->item);
    QVector<double> reads;
    for (int i = 0; i < switches; ++i) {
        QElapsedTimer clock;
        clock.start();
        editor.editorBridge()->readNow();
        reads.append(clock.nsecsElapsed() / 1e6);
    }
    const Figures read = figuresOf(reads);
    std::printf("%d switches per row\n", switches);
    print("page read (1 KB)", read, read);
    print("switch, 1 KB descriptions",
        figuresOf(switchTimes(editor, shortA->item, shortB->item, switches)), read);
    print("switch, 100 KB descriptions",
        figuresOf(switchTimes(editor, longA->item, longB->item, switches)), read);
    const bool kept
        = longA->description == descriptionOf(100000) && shortB->description == descriptionOf(1000);
    std::printf("descriptions unchanged after the switches: %s\n", kept ? "yes" : "NO");
    return kept ? 0 : 2;
}

// progresswindowbench: the upload agent's progress window over a queue of many
// files. Prints the time from building the window to the end of its first
// paint of the list (the event-loop pass in which the list's viewport got its
// paint event, so its rows are drawn and flushed to the window), beside an
// empty window of the same size shown and painted the same way, in paired
// rounds; and the process's resident memory before the first window, with it,
// and at its peak. With --screenshot it saves a picture of it. Run it on a
// display (cmake/xvfb-exec.sh), as the agent runs (without OpenGL).
//
//   progresswindowbench [--rows N] [--rounds N] [--screenshot FILE.png]
#include "agent/agentprocess.h"
#include "agent/uploadprogresswindow.h"
#include "agent/uploadqueue.h"
#include "agent/uploadscheduler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

QTextStream out(stdout);

// From /proc/self/status: VmRSS now or VmHWM, the peak, in MiB.
double residentMiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() / 1024.0;
    }
    return -1;
}

// The states a queue shows when it is not sending: none of them makes the
// scheduler go to the network.
const QueuedFile::State states[] = { QueuedFile::Paused, QueuedFile::Done, QueuedFile::Failed,
    QueuedFile::Paused, QueuedFile::Cancelled, QueuedFile::Merged };

bool fillQueue(UploadQueue &queue, int rows)
{
    QStringList items;
    for (int i = 0; i < rows; ++i)
        items.append(QString::number(50001 + i));
    const qint64 job
        = queue.addJob(QStringLiteral("demo"), QStringLiteral("0123456789abcdef0123"), items);
    if (job == 0)
        return false;
    queue.beginChanges();
    int i = 0;
    for (QueuedFile file : queue.files(QueuedFile::Resolving, job)) {
        file.fileIdx = file.item;
        file.name = QStringLiteral("영상 %1.mp4").arg(i + 1, 4, 10, QLatin1Char('0'));
        file.size = 1024LL * 1024 * (1 + i % 700);
        file.path = QStringLiteral("/srv/videos/") + file.name;
        file.entry = QStringLiteral("\\srv\\videos||%1||\\srv\\videos\\%2||")
                         .arg(file.size)
                         .arg(file.name);
        file.state = states[i % (sizeof(states) / sizeof(states[0]))];
        file.reason = file.state == QueuedFile::Failed
            ? QStringLiteral("등록한 뒤 파일이 바뀌었습니다")
            : QString();
        queue.setResolved(file);
        ++i;
    }
    return queue.commitChanges();
}

// Sees the first paint event of a widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_painted = m_painted || event->type() == QEvent::Paint;
        return false;
    }

private:
    bool m_painted = false;
};

// Shows the window and runs the events until the pass in which the widget
// was painted has ended; the milliseconds since the clock started.
double shownAndPainted(QWidget &window, QWidget &painted, const QElapsedTimer &clock)
{
    PaintWatch watch(&painted);
    window.show();
    while (!watch.painted())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/progresswindowbench-XXXXXX"));
    // The window keeps its place in the settings: those of the bench's own home.
    for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" })
        qputenv(name, QFile::encodeName(work.path()));
    // As the agent shows it.
    AgentProcess::paintWithoutOpenGl();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
        QStringLiteral("files in the queue"), QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
        QStringLiteral("save the window as this picture"), QStringLiteral("file"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("paired rounds"),
        QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({ rowsOption, roundsOption, shotOption });
    parser.process(app);
    const int rows = std::max(1, parser.value(rowsOption).toInt());
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    UploadQueue queue;
    QString error;
    if (!queue.open(QDir(work.path()).filePath(QStringLiteral("queue.db")), error)
        || !fillQueue(queue, rows)) {
        out << "progresswindowbench: the queue cannot be filled: " << error << Qt::endl;
        return 1;
    }
    UploadScheduler scheduler(&queue, UploadScheduler::Options());
    const double before = residentMiB("VmRSS");

    std::vector<double> windowMs;
    std::vector<double> emptyMs;
    std::vector<double> ratios;
    double after = 0;
    int shownRows = 0;
    for (int round = 0; round < rounds; ++round) {
        QSize size;
        {
            QElapsedTimer clock;
            clock.start();
            UploadProgressWindow window(&scheduler);
            auto *list = window.findChild<QAbstractItemView *>();
            if (!list) {
                out << "progresswindowbench: the window has no list" << Qt::endl;
                return 1;
            }
            windowMs.push_back(shownAndPainted(window, *list->viewport(), clock));
            size = window.size();
            shownRows = window.rowTexts().size();
            if (round == 0) {
                after = residentMiB("VmRSS");
                if (parser.isSet(shotOption) && !window.grab().save(parser.value(shotOption)))
                    return 1;
            }
        }
        QElapsedTimer clock;
        clock.start();
        QWidget empty;
        empty.resize(size);
        emptyMs.push_back(shownAndPainted(empty, empty, clock));
        ratios.push_back(windowMs.back() / emptyMs.back());
    }

    out << QStringLiteral("progress window with %1 rows: built, shown and painted in %2 ms; an "
                          "empty window of its size %3 ms (medians of %4 paired rounds); "
                          "median ratio %5\n")
               .arg(shownRows)
               .arg(median(windowMs), 0, 'f', 1)
               .arg(median(emptyMs), 0, 'f', 1)
               .arg(rounds)
               .arg(median(ratios), 0, 'f', 2);
    out << QStringLiteral(
        "resident memory: %1 MiB before the window, %2 MiB with it, %3 MiB at the peak\n")
               .arg(before, 0, 'f', 1)
               .arg(after, 0, 'f', 1)
               .arg(residentMiB("VmHWM"), 0, 'f', 1);
    return shownRows == rows ? 0 : 1;
}

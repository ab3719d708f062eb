// progresswindowbench: the upload agent's progress window over a queue of many
// files. Prints the time to show it with every row and the process's resident
// memory before the window, after it is shown, and at its peak; with
// --screenshot it saves a picture of it. Run it on a display (cmake/xvfb-exec.sh),
// as the agent runs (without OpenGL).
//
//   progresswindowbench [--rows N] [--screenshot FILE.png]
#include "agent/agentprocess.h"
#include "agent/uploadprogresswindow.h"
#include "agent/uploadqueue.h"
#include "agent/uploadscheduler.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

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

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/progresswindowbench-XXXXXX"));
    // As the agent shows it.
    AgentProcess::paintWithoutOpenGl();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
        QStringLiteral("files in the queue"), QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
        QStringLiteral("save the window as this picture"), QStringLiteral("file"));
    parser.addOptions({ rowsOption, shotOption });
    parser.process(app);
    const int rows = std::max(1, parser.value(rowsOption).toInt());

    UploadQueue queue;
    QString error;
    if (!queue.open(QDir(work.path()).filePath(QStringLiteral("queue.db")), error)
        || !fillQueue(queue, rows)) {
        out << "progresswindowbench: the queue cannot be filled: " << error << Qt::endl;
        return 1;
    }
    UploadScheduler scheduler(&queue, UploadScheduler::Options());
    const double before = residentMiB("VmRSS");

    QElapsedTimer clock;
    clock.start();
    UploadProgressWindow window(&scheduler);
    window.show();
    QCoreApplication::processEvents();
    const double shownMs = clock.nsecsElapsed() / 1e6;
    const double after = residentMiB("VmRSS");
    if (parser.isSet(shotOption) && !window.grab().save(parser.value(shotOption)))
        return 1;

    out << QStringLiteral("progress window with %1 rows: shown in %2 ms\n")
               .arg(window.rowTexts().size())
               .arg(shownMs, 0, 'f', 1);
    out << QStringLiteral(
        "resident memory: %1 MiB before the window, %2 MiB with it, %3 MiB at the peak\n")
               .arg(before, 0, 'f', 1)
               .arg(after, 0, 'f', 1)
               .arg(residentMiB("VmHWM"), 0, 'f', 1);
    return window.rowTexts().size() == rows ? 0 : 1;
}

/*
 * Compares fileFingerprint() and fileFingerprints() with the md5sum program run over the byte
 * ranges each row expects. Files with patterned content are written into one temporary folder that
 * the functions share, so the names they use there must not clash. Other cases cover paths that
 * cannot be opened, the order of results for a list, and the size of the global thread pool. The
 * last case needs a real window and an event loop that keeps turning while fileFingerprints()
 * waits, hence QTEST_MAIN and not the guiless one.
 */
#include "site/filefingerprint.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deterministic bytes, different at every offset, so a wrong range changes the digest.
QByteArray patternBytes(qint64 offset, qint64 count)
{
    // The buffer starts uninitialised because the loop below writes every element.
    QByteArray bytes(int(count), Qt::Uninitialized);
    // The offset is a qint64, so the product is computed in 64 bits and keeps its high bits before
    // the shift. Offset 0 gives 0; offset 1 gives 2654435761 >> 13 = 324027, whose low byte is
    // 187.
    for (qint64 i = 0; i < count; ++i)
        bytes[int(i)] = char(((offset + i) * 2654435761u) >> 13);
    return bytes;
}

// md5sum of the bytes, as a second implementation to compare against.
QString md5sumOf(const QByteArray &bytes)
{
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), { QStringLiteral("-") });
    // This text can never equal a digest, so a machine without md5sum fails the comparison and
    // shows the reason.
    if (!md5sum.waitForStarted())
        return QStringLiteral("md5sum did not start");
    md5sum.write(bytes);
    // md5sum reads its input to the end before it prints, so without this close it would wait for
    // more and waitForFinished() would run into its time limit.
    md5sum.closeWriteChannel();
    md5sum.waitForFinished();
    // The output is 32 hexadecimal digits followed by the input's name; only the digits are
    // compared.
    return QString::fromLatin1(md5sum.readAllStandardOutput().left(32));
}

// Counts how often the window was really painted. Painting happens on the GUI thread, where the
// timers that read the count also run, so a plain int is enough.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Opens, writes once and closes; a short write counts as failure. On a pipe, O_NONBLOCK makes the
// open fail at once while nobody reads it, whereas flags 0 wait for a reader. The close is what
// gives the reader its end of file.
bool writeAll(const char *path, const QByteArray &bytes, int flags)
{
    const int fd = ::open(path, O_WRONLY | flags);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written;
}

} // namespace

class tst_FileFingerprint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void digestsTheSitesByteRanges_data();
    void digestsTheSitesByteRanges();
    void largeSparseFile();
    void unopenableGivesEmptyText_data();
    void unopenableGivesEmptyText();

    void severalFilesKeepTheirOrder();
    void noFiles();
    void keepsPaintingAndDigestsSeveralFilesAtOnce();
    void workersFollowTheUsableProcessors();

private:
    QString writeFile(const QString &name, qint64 size);

    QTemporaryDir m_dir;
};

// As under "taskset -c 0,1": two workers, whatever the machine has.
void tst_FileFingerprint::workersFollowTheUsableProcessors()
{
    cpu_set_t allowed;
    QCOMPARE(::sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    // With only two processors the restricted and the full count would be the same, and the test
    // could not tell them apart.
    if (CPU_COUNT(&allowed) < 3)
        QSKIP("needs more than two processors");
    cpu_set_t two;
    CPU_ZERO(&two);
    // Picks the first two processors this process may use, not simply 0 and 1: from an allowed set
    // of 4 to 7 it takes 4 and 5.
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &two);
    }
    const QString file = writeFile(QStringLiteral("pool.bin"), 10);
    QCOMPARE(::sched_setaffinity(0, sizeof(two), &two), 0);
    fileFingerprints({ file });
    // Read before the second call, which sets the pool's limit anew from the full set.
    const int restricted = QThreadPool::globalInstance()->maxThreadCount();
    // The full set is restored before the results are compared, so a failed comparison does not
    // leave the later functions on two processors.
    QCOMPARE(::sched_setaffinity(0, sizeof(allowed), &allowed), 0);
    fileFingerprints({ file });

    QCOMPARE(restricted, 2);
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), CPU_COUNT(&allowed));
}

void tst_FileFingerprint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checks the helper itself against the published MD5 test value for "abc", so a broken md5sum
    // shows here and not in every row.
    QCOMPARE(md5sumOf("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

// Returns the path, or an empty string when the file could not be written in full. The QFile
// closes on return, so the bytes are flushed before a caller reads them.
QString tst_FileFingerprint::writeFile(const QString &name, qint64 size)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(patternBytes(0, size)) != size)
        return QString();
    return path;
}

// headBytes and tailBytes give the expected ranges. The head is at most 103 blocks of 10240 bytes,
// 1054720. The tail joins only once it would start past 1 MiB: 1058816 - 10240 is exactly 1048576,
// so no tail, while one byte more brings it in.
void tst_FileFingerprint::digestsTheSitesByteRanges_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("headBytes");
    QTest::addColumn<qint64>("tailBytes");

    QTest::newRow("empty") << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("one byte") << qint64(1) << qint64(1) << qint64(0);
    QTest::newRow("one block") << qint64(10240) << qint64(10240) << qint64(0);
    QTest::newRow("1 MiB, whole") << qint64(1048576) << qint64(1048576) << qint64(0);
    QTest::newRow("1 MiB + 1, whole") << qint64(1048577) << qint64(1048577) << qint64(0);
    QTest::newRow("103 blocks, whole") << qint64(1054720) << qint64(1054720) << qint64(0);
    QTest::newRow("1056768, head only") << qint64(1056768) << qint64(1054720) << qint64(0);
    QTest::newRow("1058816, head only") << qint64(1058816) << qint64(1054720) << qint64(0);
    QTest::newRow("1058817, head and tail") << qint64(1058817) << qint64(1054720) << qint64(10240);
    QTest::newRow("2 MiB, head and tail") << qint64(2097152) << qint64(1054720) << qint64(10240);
}

void tst_FileFingerprint::digestsTheSitesByteRanges()
{
    QFETCH(qint64, size);
    QFETCH(qint64, headBytes);
    QFETCH(qint64, tailBytes);
    const QString path = writeFile(QStringLiteral("ranges.bin"), size);
    QVERIFY(!path.isEmpty());
    // With tailBytes 0 the second part is empty. At size 1058817 the tail starts at 1048577,
    // inside the head, so those 6143 bytes are expected twice.
    const QByteArray digested
        = patternBytes(0, headBytes) + patternBytes(size - tailBytes, tailBytes);
    QCOMPARE(fileFingerprint(path), md5sumOf(digested));
}

void tst_FileFingerprint::largeSparseFile()
{
    // 3221237817 bytes, more than a signed 32-bit offset can hold, so the tail is found only with
    // 64-bit positions.
    const qint64 size = Q_INT64_C(3) * 1024 * 1024 * 1024 + 12345;
    const QString path = m_dir.filePath(QStringLiteral("sparse.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Resizing leaves a hole between head and tail, so the file takes little disk space on file
    // systems with sparse files.
    QVERIFY(file.resize(size));
    const QByteArray head = patternBytes(0, 1054720);
    // The pattern starts at 7 so that the tail differs from the beginning of the head.
    const QByteArray tail = patternBytes(7, 10240);
    QCOMPARE(file.write(head), qint64(head.size()));
    QVERIFY(file.seek(size - tail.size()));
    QCOMPARE(file.write(tail), qint64(tail.size()));
    file.close();
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(fileFingerprint(path), md5sumOf(head + tail));
}

void tst_FileFingerprint::unopenableGivesEmptyText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("needsNonRoot");
    const QString plain = m_dir.filePath(QStringLiteral("plain.txt"));
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("gone.mp4")) << false;
    QTest::newRow("folder") << m_dir.path() << false;
    QTest::newRow("below a file") << plain + QStringLiteral("/x.mp4") << false;
    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("no read permission") << plain << true;
}

void tst_FileFingerprint::unopenableGivesEmptyText()
{
    QFETCH(QString, path);
    QFETCH(bool, needsNonRoot);
    // Written anew for each row, since two rows depend on this file existing.
    QVERIFY(!writeFile(QStringLiteral("plain.txt"), 100).isEmpty());
    if (needsNonRoot) {
        // Permission bits do not stop root from reading, so the row would get a digest instead of
        // empty text.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    QCOMPARE(fileFingerprint(path), QString());
    QFile::setPermissions(m_dir.filePath(QStringLiteral("plain.txt")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void tst_FileFingerprint::severalFilesKeepTheirOrder()
{
    QStringList paths;
    QStringList sequential;
    for (int i = 0; i < 40; ++i) {
        const qint64 size = QRandomGenerator::global()->bounded(2 * 1024 * 1024);
        // Indexes 5, 18 and 31 name files that do not exist, so failures sit between good results
        // and must keep their places.
        paths.append(i % 13 == 5 ? m_dir.filePath(QStringLiteral("missing-%1").arg(i))
                                 : writeFile(QStringLiteral("order-%1.bin").arg(i), size));
        sequential.append(fileFingerprint(paths.last()));
    }
    // The same path twice must give two results, not one.
    paths.append(paths.first());
    sequential.append(sequential.first());
    QCOMPARE(fileFingerprints(paths), sequential);
    // Exactly the three missing files may be empty. A file that writeFile() failed to write would
    // raise this count.
    QCOMPARE(sequential.count(QString()), 3);
}

void tst_FileFingerprint::noFiles()
{
    QCOMPARE(fileFingerprints(QStringList()), QStringList());
}

// Two pipes stand for two files that take long to read. The second can only
// be opened while a worker reads it, and the first is answered only after the
// window has painted: so both files are worked on at once, off this thread.
void tst_FileFingerprint::keepsPaintingAndDigestsSeveralFilesAtOnce()
{
    cpu_set_t allowed;
    QCOMPARE(::sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        QSKIP("needs two processors: one file waits for the test while the other is read");
    // The workers of the case before may still be winding down: with only
    // two of them the second file's worker would not start, and the files
    // would be read one after the other.
    QThreadPool::globalInstance()->waitForDone();
    const QByteArray first = m_dir.filePath(QStringLiteral("first.pipe")).toLocal8Bit();
    const QByteArray second = m_dir.filePath(QStringLiteral("second.pipe")).toLocal8Bit();
    QCOMPARE(::mkfifo(first.constData(), 0600), 0);
    QCOMPARE(::mkfifo(second.constData(), 0600), 0);

    PaintCounter window;
    window.resize(100, 100);
    window.show();
    QTimer repaint;
    connect(&repaint, &QTimer::timeout, &window, qOverload<>(&QWidget::update));
    // An unchanged window is not painted again by itself, so updates are requested every 5 ms.
    repaint.start(5);

    bool secondAnswered = false;
    bool firstAnsweredAfterPaints = false;
    int paintsBeforeFirst = 0;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        if (!secondAnswered) {
            // Fails until a worker has the second pipe open for reading, and is then tried again
            // at the next tick, so the GUI thread is never held up here.
            secondAnswered = writeAll(second.constData(), "second", O_NONBLOCK);
        } else if (window.paints >= 5 && !firstAnsweredAfterPaints) {
            paintsBeforeFirst = window.paints;
            firstAnsweredAfterPaints = writeAll(first.constData(), "first", 0);
            driver.stop();
        }
    });
    driver.start(2);
    // Should the pipes be read one after the other, the driver never gets
    // through; this unblocks the readers so the test fails instead of hanging.
    QTimer::singleShot(20000, this, [&] {
        if (firstAnsweredAfterPaints)
            return;
        driver.stop();
        // The first pipe goes first: a reader taking them in turn is still waiting on it, and a
        // blocking open of the second would never return.
        writeAll(first.constData(), "first", 0);
        writeAll(second.constData(), "second", 0);
    });

    const QStringList fingerprints
        = fileFingerprints({ QString::fromLocal8Bit(first), QString::fromLocal8Bit(second) });
    QVERIFY(secondAnswered);
    QVERIFY(firstAnsweredAfterPaints);
    QVERIFY(paintsBeforeFirst >= 5);
    // The second pipe was answered before the first, yet the results follow the order of the
    // arguments.
    QCOMPARE(fingerprints, QStringList({ md5sumOf("first"), md5sumOf("second") }));
}

QTEST_MAIN(tst_FileFingerprint)
#include "tst_filefingerprint.moc"

/*
 * Runs the Tordexa program on videos of known content and judges the stills, the contact sheet,
 * the printed JSON and the exit code. initTestCase() makes the videos once; init() gives each test
 * row empty folders for sheet and stills. The pictures carry a strip whose grey tells the time:
 * greySpread() measures it in a still, secondsAtGrey() turns it into seconds, and
 * expectedSeconds() says what they should be. One test instead compares stills with frames decoded
 * by ffmpeg. Failed runs must print nothing and leave both folders without files.
 */
#include "tests/common/testvideos.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The extractor must end well before the snapshot dialog's 30 s.
constexpr int runLimit = 25000;

// Where the time strip lies in a finished still: at the left as filmed, at the bottom once the
// quarter turn of the rotated video is applied.
enum class Strip { Left, Bottom };

// Read exitCode only when finished is true; a timeout or a failed start shows in finished alone.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Works on its own copy of the path. The tests hand over backslashes on each platform, so the
// program has to accept them on Unix too.
QString withBackslashes(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

Run runTordexa(const QStringList &arguments)
{
    QProcess tordexa;
    // Error output is dropped, so that what is collected is just the JSON meant for the caller.
    tordexa.setStandardErrorFile(QProcess::nullDevice());
    tordexa.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/Tordexa"), arguments);
    Run run;
    // Keeps reading the output while it waits, so the child does not block on a full pipe. It also
    // returns false when the program could not be started.
    run.finished = tordexa.waitForFinished(runLimit);
    if (!run.finished)
        tordexa.kill();
    // A crash leaves no usable exit code; -1 keeps it from passing for success.
    run.exitCode = tordexa.exitStatus() == QProcess::NormalExit ? tordexa.exitCode() : -1;
    run.output = tordexa.readAllStandardOutput();
    return run;
}

// Mean and standard deviation of grey values from 0 to 255. A low deviation means an even area, a
// high one a picture with content.
struct Spread {
    double mean = 0;
    double deviation = 0;
};

// Takes every second pixel in both directions, a quarter of the area: 40 x 180 pixels give 20 x 90
// = 1800 samples. The area must lie inside the image and not be empty, since the sums are divided
// by the number of samples.
Spread greySpread(const QImage &image, const QRect &area)
{
    double sum = 0;
    double squares = 0;
    int samples = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence the "<=".
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const double grey = qGray(image.pixel(x, y));
            sum += grey;
            squares += grey * grey;
            ++samples;
        }
    Spread spread;
    spread.mean = sum / samples;
    // The variance is the mean of the squares less the square of the mean. On an even area
    // rounding can push it slightly below zero, and the square root would then be NaN.
    spread.deviation = std::sqrt(std::max(0.0, squares / samples - spread.mean * spread.mean));
    return spread;
}

// The middle of the time strip, wherever the picture's rotation put it.
QRect stripArea(const QImage &image, Strip strip)
{
    const int w = image.width();
    const int h = image.height();
    // For a 320 x 240 still this is x 20 to 59 and y 30 to 209. The margins keep blurred edges and
    // neighbouring content out of the measurement.
    if (strip == Strip::Left)
        return QRect(w / 16, h / 8, w / 8, h * 3 / 4);
    // For a turned still of 240 x 320 this is x 30 to 209 and y 260 to 299.
    return QRect(w / 8, h - h * 3 / 16, w * 3 / 4, h / 8);
}

// The seconds of the evenly spaced points without the first and last 5 %.
double expectedSeconds(const TestVideo &video, int index, int count)
{
    // The index counts from 0, and each point is the middle of its share of the remaining 90 %.
    // For 20 s and five stills: 20 * (0.05 + 0.9 * 0.5 / 5) = 2.8 s, then 6.4, 10, 13.6 and 17.2
    // s.
    return video.seconds * (0.05 + 0.9 * (index + 0.5) / count);
}

QStringList jpegsIn(const QString &folder)
{
    // Sorted by name, which through the two-digit numbers is the order in time; the tests match
    // stills to expected times by this index.
    return QDir(folder).entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
}

// Every frame of the video, decoded by the ffmpeg program from the start
// without seeking, as full-range grey of the frame's own size.
QList<QByteArray> framesFromStart(const QString &video, const QSize &size)
{
    QProcess decoder;
    decoder.setStandardErrorFile(QProcess::nullDevice());
    // Raw grey is one byte per pixel without headers, so the output can be cut into frames by size
    // alone.
    decoder.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-hide_banner"), QStringLiteral("-i"), video, QStringLiteral("-f"),
            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"),
            QStringLiteral("pipe:1") });
    QList<QByteArray> frames;
    // An empty list stands for failure; the caller's check of the frame count reports it.
    if (!decoder.waitForFinished(runLimit) || decoder.exitCode() != 0)
        return frames;
    const QByteArray all = decoder.readAllStandardOutput();
    // The size must be that of the decoded frames and not empty; with a wrong one the cuts would
    // drift through the pictures.
    const int frameBytes = size.width() * size.height();
    // The condition leaves out an incomplete frame at the end.
    for (int at = 0; at + frameBytes <= all.size(); at += frameBytes)
        frames.append(all.mid(at, frameBytes));
    return frames;
}

// The picture's luma as the decoder's grey gives it (BT.601 weights).
QByteArray greyBytes(const QImage &picture)
{
    QByteArray bytes;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // The weights add up to 1, so the rounded value stays within 0 to 255 and fits one
            // byte. qGray() would not do here, as it uses other weights.
            bytes.append(static_cast<char>(
                std::lround(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel))));
        }
    return bytes;
}

// Peak signal-to-noise ratio in dB: the higher, the more alike. Both arrays must have the same
// length and not be empty.
double psnr(const QByteArray &a, const QByteArray &b)
{
    double squares = 0;
    for (int i = 0; i < a.size(); ++i) {
        // A plain char may be signed, and 200 would then read as -56; uchar restores the value
        // stored by greyBytes().
        const double difference = double(uchar(a[i])) - double(uchar(b[i]));
        squares += difference * difference;
    }
    // Equal pictures have no error, and dividing by zero would give infinity. The lower bound
    // makes them about 108 dB instead.
    const double mean = std::max(squares / a.size(), 1e-6);
    return 10 * std::log10(255.0 * 255.0 / mean);
}

} // namespace

// Lets Strip travel through the test data and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Strip)

class tst_Tordexa : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void stillsOfSyntheticVideos_data();
    void stillsOfSyntheticVideos();
    void stillsAreTheExactFrames();
    void plainFramesAreSkipped_data();
    void plainFramesAreSkipped();
    void stillNames_data();
    void stillNames();
    void namesNeverMeetEarlierStills();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();

private:
    QStringList arguments(const QString &video, int count) const;
    // Refers into m_made, which must not change while the result is in use.
    const TestVideo &video(const QString &fileName) const;

    // Holds the videos and the folders of all rows, and is removed with the test object.
    QTemporaryDir m_dir;
    QString m_videos;
    QString m_pictures;
    QString m_temp;
    QList<TestVideo> m_made;
};

void tst_Tordexa::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_videos = m_dir.filePath(QStringLiteral("videos"));
    QVERIFY(QDir().mkpath(m_videos));
    // A key frame at least every 50 frames, which is 2 s at 25 frames a second, so wanted points
    // often fall between key frames.
    const QStringList mpeg4 { QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
        QStringLiteral("-q:v"), QStringLiteral("3"), QStringLiteral("-g"), QStringLiteral("50") };
    const QStringList vp8 { QStringLiteral("-c:v"), QStringLiteral("libvpx"),
        QStringLiteral("-b:v"), QStringLiteral("1M"), QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("50") };
    const QStringList matroska { QStringLiteral("-f"), QStringLiteral("matroska") };
    // The turn is just a note in the stream's metadata; the stored pixels stay as they are, and
    // the program has to turn the still itself.
    const QStringList rotated { QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90") };

    // Whatever a video does not set keeps the default of TestVideo.
    TestVideo mp4;
    mp4.fileName = QStringLiteral("clip.mp4");
    TestVideo mkv;
    mkv.fileName = QStringLiteral("wide pixels.mkv");
    mkv.codec = mpeg4;
    // Pixels twice as wide as high: the stored 320 columns must come out as 640 in a still.
    mkv.filter = QStringLiteral("setsar=2");
    TestVideo avi;
    avi.fileName = QStringLiteral("clip.avi");
    avi.codec = mpeg4;
    avi.seconds = 6;
    TestVideo webm;
    webm.fileName = QStringLiteral("clip.webm");
    webm.codec = vp8;
    TestVideo turned;
    turned.fileName = QStringLiteral("turned.mp4");
    turned.remux = rotated;
    TestVideo streamed;
    streamed.fileName = QStringLiteral("streamed.mkv");
    streamed.output = matroska;
    streamed.streamed = true;
    TestVideo transport;
    transport.fileName = QStringLiteral("broadcast.ts");
    TestVideo hd;
    hd.fileName = QStringLiteral("hd.mp4");
    hd.size = QSize(1920, 1080);
    hd.seconds = 2;
    TestVideo longGap;
    longGap.fileName = QStringLiteral("long gap.ts");
    longGap.seconds = 20;
    // Both key frame limits at 250 and no extra ones at scene changes put key frames exactly 250
    // frames, 10 s, apart.
    longGap.codec = QStringList { QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"),
        QStringLiteral("250"), QStringLiteral("-keyint_min"), QStringLiteral("250"),
        QStringLiteral("-sc_threshold"), QStringLiteral("0") };
    TestVideo black;
    black.fileName = QStringLiteral("dark start.mp4");
    // Just past the middle of the video, where a single still is due.
    black.plainUntil = 5.5;
    TestVideo blue;
    blue.fileName = QStringLiteral("blue start.mkv");
    blue.plainUntil = 5.5;
    blue.plainColour = QStringLiteral("0x2040c0");
    // The structs are copied into the list, so their fields must be set before this. The first one
    // is also what video() falls back to.
    m_made = { mp4, mkv, avi, webm, turned, streamed, transport, hd, longGap, black, blue };
    QString error;
    QVERIFY2(makeTestVideos(m_videos, m_made, &error), qPrintable(error));
}

void tst_Tordexa::init()
{
    // A test without data rows has no tag; fromLatin1() makes an empty text of the null pointer,
    // and the folder is named after the function and a dash. Separate folders keep the stills of
    // one row out of another's count.
    const QString run = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
        + QString::fromLatin1(QTest::currentDataTag());
    m_pictures = m_dir.filePath(run + QStringLiteral("/shot"));
    m_temp = m_dir.filePath(run + QStringLiteral("/stemp"));
    QVERIFY(QDir().mkpath(m_pictures));
    QVERIFY(QDir().mkpath(m_temp));
}

QStringList tst_Tordexa::arguments(const QString &video, int count) const
{
    // The order is mode, number of stills, folder for the sheet, folder for the stills, video.
    // Tests that spoil one argument rely on these positions.
    return { QStringLiteral("1"), QString::number(count), withBackslashes(m_pictures),
        withBackslashes(m_temp), withBackslashes(QDir(m_videos).filePath(video)) };
}

const TestVideo &tst_Tordexa::video(const QString &fileName) const
{
    // An unknown name gives the first video, so a reference can be returned in any case; m_made
    // must not be empty.
    for (const TestVideo &made : m_made)
        if (made.fileName == fileName)
            return made;
    return m_made.first();
}

void tst_Tordexa::stillsOfSyntheticVideos_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Strip>("strip");
    QTest::addColumn<double>("tolerance"); // seconds

    QTest::newRow("mp4 H.264") << "clip.mp4" << 5 << QSize(320, 240) << Strip::Left << 0.1;
    QTest::newRow("mkv MPEG-4, wide pixels")
        << "wide pixels.mkv" << 3 << QSize(640, 240) << Strip::Left << 0.1;
    QTest::newRow("avi MPEG-4") << "clip.avi" << 4 << QSize(320, 240) << Strip::Left << 0.1;
    QTest::newRow("webm VP8") << "clip.webm" << 2 << QSize(320, 240) << Strip::Left << 0.25;
    // Width and height change places, and the strip is looked for at the bottom.
    QTest::newRow("rotated mp4") << "turned.mp4" << 3 << QSize(240, 320) << Strip::Bottom << 0.1;
    QTest::newRow("streamed mkv without length")
        << "streamed.mkv" << 5 << QSize(320, 240) << Strip::Left << 0.1;
    QTest::newRow("MPEG-TS") << "broadcast.ts" << 3 << QSize(320, 240) << Strip::Left << 0.1;
    // The width is brought down to 1280 and the height follows: 1080 * 1280 / 1920 = 720.
    QTest::newRow("1080p scaled to 1280")
        << "hd.mp4" << 2 << QSize(1280, 720) << Strip::Left << 0.1;
}

void tst_Tordexa::stillsOfSyntheticVideos()
{
    QFETCH(QString, video);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(Strip, strip);
    QFETCH(double, tolerance);

    const Run run = runTordexa(arguments(video, count));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);

    const QStringList stills = jpegsIn(m_temp);
    QCOMPARE(stills.size(), count);
    // Below any possible time, so the first still passes the check for rising times.
    double previous = -1;
    for (int i = 0; i < count; ++i) {
        const QImage still(QDir(m_temp).filePath(stills.at(i)));
        QVERIFY2(!still.isNull(), qPrintable(stills.at(i)));
        QCOMPARE(still.size(), size);
        const Spread whole = greySpread(still, still.rect());
        // Rules out a black or one-colour picture, which could still have an even strip.
        QVERIFY2(whole.mean > 40 && whole.deviation > 20, qPrintable(stills.at(i)));
        const Spread time = greySpread(still, stripArea(still, strip));
        QVERIFY2(time.deviation < 6, qPrintable(stills.at(i))); // the strip is where it should be
        // Written with this-> because the local text from QFETCH hides the method of the same
        // name.
        const double seconds = this->video(video).secondsAtGrey(time.mean);
        QVERIFY2(std::abs(seconds - expectedSeconds(this->video(video), i, count)) < tolerance,
            qPrintable(QStringLiteral("%1 at %2 s").arg(stills.at(i)).arg(seconds)));
        // Strictly later than the one before: a frame taken twice would fail even within the
        // tolerance.
        QVERIFY(seconds > previous);
        previous = seconds;
    }

    const QJsonObject answer = QJsonDocument::fromJson(run.output).object();
    const QString sheet = answer.value(QLatin1String("image")).toString();
    QCOMPARE(QFileInfo(sheet).absolutePath(), m_pictures);
    // The sheet is the sole file here; the stills stay in the other folder until the caller moves
    // them.
    QCOMPARE(QDir(m_pictures).entryList(QDir::Files), QStringList { QFileInfo(sheet).fileName() });
    const QImage sheetImage(sheet);
    QVERIFY(!sheetImage.isNull());
    // From two stills on, the sheet is at least two pictures wide, each counted with 320 pixels at
    // most: 480 for the turned video's 240, 640 for the 1280 of the large one.
    QVERIFY(count == 1 || sheetImage.width() >= 2 * std::min(320, size.width()));
}

void tst_Tordexa::stillsAreTheExactFrames()
{
    // Key frames 10 s apart in MPEG-TS, where a seek by time may land on the
    // key frame after the wanted point: each still must still be the frame
    // shown at its time, not a key frame near it.
    const QString video = QStringLiteral("long gap.ts");
    const int count = 5;
    const QList<QByteArray> frames
        = framesFromStart(QDir(m_videos).filePath(video), this->video(video).size);
    // At least 25 * 20 = 500 frames, which keeps the indexes below, and their neighbours, inside
    // the list.
    QVERIFY(frames.size() >= 25 * this->video(video).seconds);
    const Run run = runTordexa(arguments(video, count));
    QCOMPARE(run.exitCode, 0);
    const QStringList stills = jpegsIn(m_temp);
    QCOMPARE(stills.size(), count);
    for (int i = 0; i < count; ++i) {
        const QByteArray still = greyBytes(QImage(QDir(m_temp).filePath(stills.at(i))));
        // psnr() runs over both arrays by one index, so their lengths must agree first.
        QCOMPARE(still.size(), frames.first().size());
        // 2.8 s * 25 is frame 70; the others are 160, 250, 340 and 430. Only 250 is itself a key
        // frame, so the rest must be reached by decoding onwards from one.
        const int frame = qRound(expectedSeconds(this->video(video), i, count) * 25);
        const double exact = psnr(still, frames.at(frame));
        const QString figures = QStringLiteral("%1: %2 dB against frame %3, %4 / %5 dB against "
                                               "its neighbours")
                                    .arg(stills.at(i))
                                    .arg(exact, 0, 'f', 1)
                                    .arg(frame)
                                    .arg(psnr(still, frames.at(frame - 1)), 0, 'f', 1)
                                    .arg(psnr(still, frames.at(frame + 1)), 0, 'f', 1);
        qInfo().noquote() << figures;
        // 30 dB is a mean squared error of about 65. JPEG compression and colour conversion keep a
        // still from matching exactly.
        QVERIFY2(exact >= 30, qPrintable(figures));
        // Frames 40 ms apart look much alike and may also pass 30 dB; being closest to the wanted
        // frame is what rules out a still that is one frame off.
        QVERIFY2(psnr(still, frames.at(frame - 1)) < exact, qPrintable(figures));
        QVERIFY2(psnr(still, frames.at(frame + 1)) < exact, qPrintable(figures));
    }
}

void tst_Tordexa::plainFramesAreSkipped_data()
{
    QTest::addColumn<QString>("video");
    QTest::newRow("black") << "dark start.mp4";
    QTest::newRow("one colour") << "blue start.mkv";
}

void tst_Tordexa::plainFramesAreSkipped()
{
    // One colour up to 5.5 s: the one still, due at 5 s, is taken a little later.
    QFETCH(QString, video);
    // One still of a 10 s video is due at 10 * (0.05 + 0.9 * 0.5) = 5 s, inside the plain part.
    const Run run = runTordexa(arguments(video, 1));
    QCOMPARE(run.exitCode, 0);
    const QStringList stills = jpegsIn(m_temp);
    QCOMPARE(stills.size(), 1);
    const QImage still(QDir(m_temp).filePath(stills.first()));
    const Spread whole = greySpread(still, still.rect());
    QVERIFY(whole.mean > 40 && whole.deviation > 20);
    const double seconds
        = this->video(video).secondsAtGrey(greySpread(still, stripArea(still, Strip::Left)).mean);
    // The lower bound shows that the plain part was left, the upper one that the search went on
    // from the wanted point and did not jump far ahead.
    QVERIFY2(seconds > 5.5 && seconds < 7.0, qPrintable(QString::number(seconds)));
}

void tst_Tordexa::stillNames_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QStringList>("stills");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("plain name") << "clip.mp4" << QStringList { "clip_01.jpg", "clip_02.jpg" }
                                << "clip_sheet.jpg";
    // Of the name, only the 1 is kept: Korean letters, spaces and signs are dropped, and the
    // folder's name plays no part.
    QTest::newRow("Korean words and signs")
        << "영상 폴더/클립 #1 (최종).mp4" << QStringList { "1_01.jpg", "1_02.jpg" }
        << "1_sheet.jpg";
    // When nothing of the name is left, "video" takes its place.
    QTest::newRow("Korean only") << "영화.mp4" << QStringList { "video_01.jpg", "video_02.jpg" }
                                 << "video_sheet.jpg";
}

void tst_Tordexa::stillNames()
{
    QFETCH(QString, video);
    QFETCH(QStringList, stills);
    QFETCH(QString, sheet);
    // Placed beside the stills' folder, not in it, so the copy does not mix with the results.
    const QString copy = QDir(m_temp).filePath(QStringLiteral("../") + video);
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
    QVERIFY(QFile::copy(QDir(m_videos).filePath(QStringLiteral("clip.mp4")), copy));
    QStringList args = arguments(QString(), 2);
    // Replaces the path that arguments() made from the empty name.
    args[4] = withBackslashes(copy);
    const Run run = runTordexa(args);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(jpegsIn(m_temp), stills);
    QCOMPARE(jpegsIn(m_pictures), QStringList { sheet });
}

void tst_Tordexa::namesNeverMeetEarlierStills()
{
    // The dialog moves each video's stills into the picture folder before
    // the next video; a second video of the same name must not overwrite them.
    const QStringList twice = arguments(QStringLiteral("clip.mp4"), 2);
    QCOMPARE(runTordexa(twice).exitCode, 0);
    QStringList first = jpegsIn(m_temp);
    // Moving them empties the stills' folder, so in the second run the taken names can be seen in
    // the picture folder alone. QFile::rename() does not overwrite, so a clash would show here as
    // well.
    for (const QString &still : first)
        QVERIFY(QFile::rename(QDir(m_temp).filePath(still), QDir(m_pictures).filePath(still)));
    const Run second = runTordexa(twice);
    QCOMPARE(second.exitCode, 0);
    const QStringList again = jpegsIn(m_temp);
    QCOMPARE(again.size(), 2);
    for (const QString &still : again)
        QVERIFY2(!first.contains(still), qPrintable(still));
    // Four files also mean that the second sheet did not replace the first.
    QCOMPARE(jpegsIn(m_pictures).size(), 2 + 2); // the first stills and two sheets
}

void tst_Tordexa::failuresLeaveNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("random bytes") << "random";
    QTest::newRow("truncated mp4") << "truncated";
    QTest::newRow("missing video") << "missing";
    QTest::newRow("folder as video") << "folder";
    QTest::newRow("unknown mode") << "mode";
    QTest::newRow("no stills wanted") << "zero";
    QTest::newRow("four arguments") << "four";
    QTest::newRow("missing picture folder") << "nofolder";
}

void tst_Tordexa::failuresLeaveNothing()
{
    QFETCH(QString, kind);
    // For the missing video nothing is ever created at this path.
    const QString video = QDir(m_temp).filePath(QStringLiteral("../bad.mp4"));
    QStringList args = arguments(QStringLiteral("clip.mp4"), 3);
    args[4] = withBackslashes(video);
    if (kind == QLatin1String("random") || kind == QLatin1String("truncated")) {
        QFile source(QDir(m_videos).filePath(QStringLiteral("clip.mp4")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The first half of a good file: a valid beginning that breaks off.
        QByteArray bytes = source.read(source.size() / 2);
        // Not random but the same in each run, so a failure can be repeated: the values start with
        // 13 and 151.
        if (kind == QLatin1String("random"))
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        QFile bad(video);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        QCOMPARE(bad.write(bytes), bytes.size());
    } else if (kind == QLatin1String("folder")) {
        // Creates a folder under the video's own name.
        QVERIFY(QDir().mkpath(video));
    } else if (kind == QLatin1String("mode")) {
        args[0] = QStringLiteral("2");
    } else if (kind == QLatin1String("zero")) {
        args[1] = QStringLiteral("0");
    } else if (kind == QLatin1String("four")) {
        // Goes back to the good clip and cuts off the fifth argument, the video.
        args = arguments(QStringLiteral("clip.mp4"), 3).mid(0, 4);
    } else if (kind == QLatin1String("nofolder")) {
        // The good clip again, so that the picture folder is the one thing amiss.
        args = arguments(QStringLiteral("clip.mp4"), 3);
        // Added with a backslash, as the path has already been converted. The folder is not
        // created.
        args[2] += QStringLiteral("\\gone");
    }

    const Run run = runTordexa(args);
    // Checked apart from the exit code, because a run stopped at the time limit is not a proper
    // failure.
    QVERIFY(run.finished);
    QVERIFY(run.exitCode != 0);
    QVERIFY(run.output.isEmpty());
    // Holds even where the video is readable and just the picture folder is missing: stills
    // written before the error must be gone again.
    QCOMPARE(QDir(m_temp).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(m_pictures).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(tst_Tordexa)
#include "tst_tordexa.moc"

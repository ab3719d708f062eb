/*
 * Makes test videos by running ffmpeg on a generated filter graph instead of on stored material.
 * makeTestVideos() starts one encoder process per video, waits for them all, and then runs a
 * stream copy for those with remux options. graphOf() draws the strip whose brightness encodes the
 * time, and secondsAtGrey() inverts that same formula, so the two must change together.
 */
#include "tests/common/testvideos.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <vector>

namespace {

constexpr int makeLimit = 120000;

QString graphOf(const TestVideo &video)
{
    const QString size = QStringLiteral("%1x%2").arg(video.size.width()).arg(video.size.height());
    const QString strip
        = QStringLiteral("%1x%2").arg(video.size.width() / 4).arg(video.size.height());
    const QString seconds = QString::number(video.seconds);
    // T is the frame's time in seconds. In a 10 second video the luma at 5 seconds is 16 + 200 * 5
    // / 10 = 116. At the default size the strip is 80x240.
    QString graph = QStringLiteral("testsrc2=size=%1:rate=25:duration=%2[p];"
                                   "color=c=black:size=%3:rate=25:duration=%2,format=yuv420p,"
                                   "geq=lum='16+200*T/%2':cb=128:cr=128[s];[p][s]overlay=0:0")
                        .arg(size, seconds, strip);
    // Drawn after the overlay, so the plain colour hides the strip too: no time can be read from a
    // still before plainUntil.
    if (video.plainUntil > 0)
        graph += QStringLiteral(",drawbox=x=0:y=0:w=iw:h=ih:color=%1:t=fill:enable='lt(t,%2)'")
                     .arg(video.plainColour)
                     .arg(video.plainUntil);
    if (!video.filter.isEmpty())
        graph += QLatin1Char(',') + video.filter;
    return graph;
}

QStringList quietArguments()
{
    return { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-y") };
}

// The first pass keeps the container of the final file.
QString encodedPathOf(const QString &target)
{
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral("encoded-") + info.fileName());
}

bool finished(QProcess &maker, const QString &name, QString *error)
{
    // Failures are appended to error, so one call can report several videos.
    if (maker.waitForFinished(makeLimit) && maker.exitStatus() == QProcess::NormalExit
        && maker.exitCode() == 0)
        return true;
    *error += QStringLiteral("%1: %2 %3\n")
                  .arg(name, maker.errorString(),
                      QString::fromLocal8Bit(maker.readAllStandardError()));
    return false;
}

} // namespace

double TestVideo::secondsAtGrey(double grey) const
{
    // Limited-range luma 16 + 200 t / length, read back in full range.
    return grey * 219.0 / 255.0 / 200.0 * seconds;
}

bool makeTestVideos(const QString &folder, const QList<TestVideo> &videos, QString *error)
{
    // The first pass of every video at once, then the copying passes.
    std::vector<std::unique_ptr<QProcess>> encoders;
    for (const TestVideo &video : videos) {
        auto encoder = std::make_unique<QProcess>();
        QString target = QDir(folder).filePath(video.fileName);
        if (!video.remux.isEmpty())
            target = encodedPathOf(target);
        QStringList arguments = quietArguments();
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << graphOf(video) << video.codec << video.output;
        if (video.streamed) {
            // ffmpeg cannot seek back in pipe:1 to complete a header, nor guess a container from
            // that name, so the output options must give the format.
            encoder->setStandardOutputFile(target);
            arguments << QStringLiteral("pipe:1");
        } else {
            arguments << target;
        }
        encoder->start(QStringLiteral("ffmpeg"), arguments);
        encoders.push_back(std::move(encoder));
    }
    bool made = true;
    // finished() stands left of && so that each encoder is waited for even after another has
    // failed.
    for (std::size_t i = 0; i < encoders.size(); ++i)
        made = finished(*encoders[i], videos.at(static_cast<int>(i)).fileName, error) && made;
    for (const TestVideo &video : videos) {
        // One failed encoder, or one failed copy, skips the remaining copies.
        if (!made || video.remux.isEmpty())
            continue;
        const QString target = QDir(folder).filePath(video.fileName);
        QProcess copier;
        copier.start(QStringLiteral("ffmpeg"),
            quietArguments() << QStringLiteral("-i") << encodedPathOf(target)
                             << QStringLiteral("-c") << QStringLiteral("copy") << video.remux
                             << target);
        // The intermediate file goes only after a successful copy; failing to remove it counts as
        // a failure too.
        made = finished(copier, video.fileName, error) && QFile::remove(encodedPathOf(target));
    }
    return made;
}

#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// A small synthetic video made with the ffmpeg program: a moving test pattern
// with a strip over its left quarter whose grey level rises evenly from 16 to
// 216 over the video's length, so that a still tells when it was taken.
struct TestVideo {
    QString fileName;
    QSize size { 320, 240 };
    double seconds = 10;
    QStringList codec { QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"),
        QStringLiteral("50") };
    QStringList output; // further output options, before the file name
    // Options of a second pass that copies the encoded stream, for what the
    // encoding pass drops (the rotation, e.g. "-metadata:s:v:0 rotate=90").
    QStringList remux;
    QString filter; // applied to the picture after the strip, e.g. "setsar=2"
    double plainUntil = 0; // the whole picture is of one colour before this second
    QString plainColour = QStringLiteral("black");
    bool streamed = false; // written to a pipe: no stated length, no index

    // The second a still was taken at, from the grey level (0 to 255, full
    // range) of the strip.
    double secondsAtGrey(double grey) const;
};

// Makes all the videos in folder at once; false with ffmpeg's complaint in error.
bool makeTestVideos(const QString &folder, const QList<TestVideo> &videos, QString *error);

#pragma once

#include "data/scanlimits.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One job as the engine hands it to the agent: the calls of one upload. Any
// job the content scan can produce is carried: on the socket in parts of at
// most maxPartItems items and maxLineBytes each, which the agent commits
// together; in the spool as one file.
struct AgentJob {
    QString user;
    QString key;
    QStringList items;

    // The scan's own bound on the files of one entry.
    static constexpr int maxItems = ScanLimits().maxFiles;
    // A file index, or an upload entry of two paths of the scan's longest and its other fields.
    static constexpr int maxItemLength = 2 * ScanLimits().maxPathBytes + 256;
    // The text of all items of one job, as UTF-16 code units.
    static constexpr qint64 maxJobLength = 64LL * 1024 * 1024;
    // One request line on the socket.
    static constexpr int maxLineBytes = 4 * 1024 * 1024;
    static constexpr int maxPartItems = 10000;
    // While a job asked with "progress" is stored, a progress line follows
    // each this many items handled, so its caller waits for as long as the
    // storing goes on instead of a fixed time.
    static constexpr int progressItems = 10000;
    // A spool file: the whole job, each UTF-16 unit written as three bytes at worst.
    static constexpr qint64 maxFileBytes = 3 * maxJobLength + 1024 * 1024;

    // The job as one spool file.
    QByteArray toJson() const;
    // False with a reason naming the field when the text is not a whole job.
    static bool fromJson(const QByteArray &json, AgentJob &job, QString &error);
    // The "submit" requests that carry the job, each a line below maxLineBytes:
    // every one but the last says "more": true, and every one asks for
    // progress lines.
    QList<QByteArray> toParts() const;

    // The user, key and items of a request or a spool file, at most maxCount
    // items; false with the first field that is missing, of the wrong type
    // or out of range, and an error that names it.
    static bool read(
        const QJsonObject &object, int maxCount, AgentJob &job, QString &field, QString &error);
    // The item text this job holds, as counted against maxJobLength.
    qint64 length() const;
};

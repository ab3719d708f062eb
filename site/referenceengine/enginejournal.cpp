/*
 * Turns one engine call into a line of JSON and adds it to the end of the journal file. append()
 * asks path() for the file at each call, makes its folder when needed, writes the line and then
 * has syncToDisk(), which has one body per platform, force it to disk. No file stays open between
 * calls.
 */
#include "site/referenceengine/enginejournal.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace {

// The test engine is a plugin of its own and links no site library.
Q_LOGGING_CATEGORY(lcReferenceEngine, "paxendo.site.referenceengine")

} // namespace

QString EngineJournal::path()
{
    const QString named = qEnvironmentVariable("PAXENDO_ENGINE_JOURNAL");
    if (!named.isEmpty())
        return named;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("upload-engine.jsonl"));
}

bool EngineJournal::append(const QString &call, const QJsonArray &arguments)
{
    const QJsonObject line { { QStringLiteral("time"),
                                 QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) },
        { QStringLiteral("call"), call }, { QStringLiteral("args"), arguments } };
    // Compact JSON escapes line breaks inside strings, so the newline added here is the only one
    // and a record cannot spread over two lines.
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';

    QFile file(path());
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The order counts: flush() hands Qt's buffer to the system, and only then can syncToDisk()
    // push it on. The first step that fails ends the chain.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append)
        && file.write(bytes) == bytes.size() && file.flush() && syncToDisk(file);
    if (!written)
        qCWarning(lcReferenceEngine)
            << "reference engine: cannot write journal" << file.fileName() << file.errorString();
    return written;
}

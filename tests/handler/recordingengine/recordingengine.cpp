/*
 * Turns the engine's creation and each later call into one journal entry: the slot's signature as
 * the name, and its arguments, in the order of its parameters, as a JSON array.
 */
#include "tests/handler/recordingengine/recordingengine.h"

#include "site/referenceengine/enginejournal.h"

RecordingEngine::RecordingEngine()
{
    EngineJournal::append(QStringLiteral("created"), QJsonArray());
}

void RecordingEngine::UpLoadInit()
{
    EngineJournal::append(QStringLiteral("UpLoadInit()"), QJsonArray());
}

void RecordingEngine::UpLoadInfo(const QString &item)
{
    EngineJournal::append(QStringLiteral("UpLoadInfo(const QString&)"), QJsonArray { item });
}

void RecordingEngine::UpLoadEnd(const QString &userId, const QString &key)
{
    EngineJournal::append(
        QStringLiteral("UpLoadEnd(const QString&, const QString&)"), QJsonArray { userId, key });
}

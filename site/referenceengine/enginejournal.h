#pragma once

#include <QJsonArray>
#include <QString>

class QFile;

// The reference engine's record of the calls it received: one JSON object
// per line ({"time", "call", "args"}), appended and forced to disk before the
// call returns, so a crash right after a call cannot lose it.
class EngineJournal {
public:
    // The file named by PAXENDO_ENGINE_JOURNAL, or "upload-engine.jsonl" in
    // the user's local application-data folder.
    static QString path();
    // Appends one line; false when the journal cannot be written.
    static bool append(const QString &call, const QJsonArray &arguments);

private:
    // Pushes what the file has written through the operating system's cache.
    static bool syncToDisk(QFile &file);
};

#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct AgentJob;

// Every job the agent has accepted and not finished, each in an owner-only
// file of a folder beside the queue ("<queue>.jobs/<job id>.job"), forced to
// disk before the job is acknowledged and removed when its last file is
// finished. A queue rebuilt from a damaged file takes its jobs in again from
// here, so a job whose rows lay on a damaged page is not lost. Beside each
// job, "<job id>.sent" lists the files of it that reached the server, so
// the rebuilt queue does not send them again.
namespace JobJournal {

// A file of a job that reached the server: its index and fingerprint.
struct SentFile {
    QString fileIdx;
    QString fingerprint;
};

QString folderOf(const QString &queuePath);
// False when the job could not be written.
bool write(const QString &folder, qint64 id, const AgentJob &job);
bool contains(const QString &folder, qint64 id);
// Removes the job and its list of files sent.
void remove(const QString &folder, qint64 id);
// Adds a file sent to the job's list: appended and flushed, so a kill does
// not lose it (a power cut may, as it may the queue's last commits).
bool addSent(const QString &folder, qint64 id, const SentFile &file);
// The files of the job sent so far; a line that cannot be read is skipped.
QList<SentFile> sentOf(const QString &folder, qint64 id);
// The jobs written down, by id; an entry that cannot be read is logged and skipped.
QList<QPair<qint64, AgentJob>> read(const QString &folder);

} // namespace JobJournal

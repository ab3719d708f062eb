#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct AgentJob;

// Every job the agent has accepted and not finished, each in an owner-only
// file of a folder beside the queue ("<queue>.jobs/<job id>.job"), forced to
// disk before the job is acknowledged and removed when its last file is
// finished. A queue rebuilt from a damaged file takes its jobs in again from
// here, so a job whose rows lay on a damaged page is not lost.
namespace JobJournal {

QString folderOf(const QString &queuePath);
// False when the job could not be written.
bool write(const QString &folder, qint64 id, const AgentJob &job);
bool contains(const QString &folder, qint64 id);
void remove(const QString &folder, qint64 id);
// The jobs written down, by id; an entry that cannot be read is logged and skipped.
QList<QPair<qint64, AgentJob>> read(const QString &folder);

} // namespace JobJournal

/*
 * Forces the file's data to disk with fsync, which does not see Qt's own buffer, so append()
 * flushes the QFile first.
 */
#include "site/referenceengine/enginejournal.h"

#include <QFile>

#include <unistd.h>

bool EngineJournal::syncToDisk(QFile &file)
{
    return ::fsync(file.handle()) == 0;
}

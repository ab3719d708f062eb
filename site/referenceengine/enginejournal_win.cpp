/*
 * Forces the file's data to disk with FlushFileBuffers, which wants the Windows handle behind the
 * C runtime descriptor that QFile::handle() gives.
 */
#include "site/referenceengine/enginejournal.h"

#include <QFile>

#include <io.h>
#include <windows.h>

bool EngineJournal::syncToDisk(QFile &file)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

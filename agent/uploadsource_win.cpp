/*
 * Opens the file through QFile and reads its stamp from the Windows handle behind it.
 */
#include "agent/uploadsource.h"

#include <io.h>
#include <windows.h>

LocalFileMap::Outcome UploadSource::openNative(const QString &path)
{
    m_file.setFileName(path);
    if (m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return LocalFileMap::Outcome::Found;
    // A failed open alone does not give the cause, so the path's existence decides between the two
    // outcomes.
    return m_file.exists() ? LocalFileMap::Outcome::Unreadable : LocalFileMap::Outcome::Vanished;
}

bool UploadSource::stamp(Stamp &stamp) const
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(m_file.handle()));
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296.
    stamp.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // 100 ns units.
    stamp.modifiedNs
        = ((qint64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime)
        * 100;
    return true;
}

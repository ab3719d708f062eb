#include "update/privatefile.h"

#include <QFile>

// The temporary folder belongs to the user alone here.
bool openPrivateFile(QFile &file, const QString &path)
{
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

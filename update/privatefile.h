#pragma once

#include <QString>

class QFile;

// Opens path for writing, emptied, as a file that only this user can change.
// The installer is downloaded into a temporary folder that other users may
// share: a name they prepared (a link, or a file of theirs) is refused, so
// that the file that is checked and started is the one that was downloaded.
bool openPrivateFile(QFile &file, const QString &path);

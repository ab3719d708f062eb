#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a file below folder (its folders made as needed); the
// file's absolute path, or "" when it could not be written.
QString writeTestFile(const QString &folder, const QString &relativePath, const QByteArray &bytes);
// Sets or clears a file's immutable flag with chattr (root only, on a file
// system that has it); false when that cannot be done here.
bool setTestFileImmutable(const QString &path, bool immutable);

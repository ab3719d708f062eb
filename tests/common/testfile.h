#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a file below folder (its folders made as needed); the
// file's absolute path, or "" when it could not be written.
QString writeTestFile(const QString &folder, const QString &relativePath, const QByteArray &bytes);

#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// The site's fingerprint of a local file: MD5 over the file's first
// 1054720 bytes (a small file whole) and, for files above 1058816 bytes,
// its last 10240 bytes too, as 32 lower-case hex digits; "" when the file
// cannot be opened. Safe to call from any thread.
QString fileFingerprint(const QString &path);
// The same of a file already open for reading; its position moves.
QString fileFingerprint(QFile &file);

// The fingerprints of several files, in the order given, computed on the
// global thread pool, several files at once; each call sizes the pool by the
// processors the process may use (usableCpuCount). The calling thread waits in a
// local event loop, so windows keep painting meanwhile.
QStringList fileFingerprints(const QStringList &paths);

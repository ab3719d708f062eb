#pragma once

#include <QString>

// One upload entry of the site, "base||size||path||fingerprint", as the
// registration sent it and the site hands it back: the path and the base
// folder are written with "\" for every "/".
struct UploadEntry {
    QString base;
    qint64 size = -1;
    QString path;
    QString fingerprint;

    // False when the text is not four fields with a numeric size.
    static bool parse(const QString &text, UploadEntry &entry);
    // The file name of the entry's path (after the last separator).
    QString fileName() const;
};

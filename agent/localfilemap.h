#pragma once

#include <QString>

struct UploadEntry;

// Finds the local file an upload entry names and checks that it is still the
// file that was registered. The entry's path has "\" for "/", so on a system
// whose file names may contain "\" one entry can name several files; such an
// entry is refused rather than guessed.
class LocalFileMap {
public:
    enum class Outcome { Found, Vanished, Ambiguous, Foreign, Changed, Unreadable, NotRegular };

    // Why a file is not sent, in Korean for the user; "" for Found.
    static QString reason(Outcome outcome);

    // The local path of the entry, or an outcome other than Found with a
    // reason in Korean for the user.
    static Outcome locate(const UploadEntry &entry, QString &localPath, QString &reason);
    // Compares the file's size and fingerprint with the entry's, on the file
    // as it is opened for sending (see UploadSource).
    static Outcome check(const UploadEntry &entry, const QString &localPath, QString &reason);

private:
    static Outcome locateNative(const QString &path, QString &localPath);
};

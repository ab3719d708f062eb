#pragma once

#include <QString>
#include <QStringList>

// A freedesktop key file (a desktop entry, mimeapps.list) edited line by line:
// the groups, keys and comments that others wrote stay exactly as they were.
// Values are handed in and out without the key-file escapes.
class DesktopKeyFile {
public:
    explicit DesktopKeyFile(const QString &path);

    // Reads the file; a missing file reads as empty. False when it cannot be
    // read or is not clean UTF-8 text (a NUL byte, invalid bytes, too large):
    // errorString() then says why.
    bool load();
    QString errorString() const { return m_error; }
    // Writes the file atomically, creating its folder.
    bool save() const;

    // The value of the key in the group, or a null string when it is absent.
    QString value(const QString &group, const QString &key) const;
    // Replaces the key's line, or adds it (and the group) when absent.
    void setValue(const QString &group, const QString &key, const QString &value);
    void remove(const QString &group, const QString &key);

private:
    int groupLine(const QString &group) const;
    int keyLine(const QString &group, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    QString m_error;
};

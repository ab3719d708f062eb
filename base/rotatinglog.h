#pragma once

#include <QFile>
#include <QString>

// A log file with a bound: a line that would take the file past its cap
// first moves it aside ("x.log" becomes "x.log.1", "x.log.1" becomes
// "x.log.2", ...) and starts a new one, so at most cap × (kept + 1) bytes
// are ever on the disk. The folder is made owner-only (0700) and every file
// is created owner-only (0600): a log may name the user's files.
class RotatingLog {
public:
    RotatingLog(const QString &path, qint64 capBytes, int keptFiles);

    // Opens the file for appending; false with the reason when it cannot.
    bool open(QString &error);
    // Appends one line (the newline is the caller's). A line longer than the
    // cap is cut to it.
    void write(const QByteArray &line);

    QString path() const { return m_file.fileName(); }
    qint64 capBytes() const { return m_cap; }
    int keptFiles() const { return m_kept; }

private:
    bool openFile();
    void rotate();

    QFile m_file;
    qint64 m_cap;
    int m_kept;
    qint64 m_size = 0;
};

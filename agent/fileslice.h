#pragma once

#include <QFile>
#include <QIODevice>

// A window of a file as a random-access device of its own: what one PATCH
// sends. The network layer reads it piece by piece, so a file of any size is
// never held in memory, and may rewind it when it must send again.
class FileSlice : public QIODevice {
    Q_OBJECT

public:
    FileSlice(const QString &path, qint64 from, qint64 length, QObject *parent = nullptr);

    // Opens the file read-only; false when it cannot be read or is shorter than the window.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_from;
    qint64 m_length;
};

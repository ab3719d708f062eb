#pragma once

#include "agent/localfilemap.h"

#include <QFile>
#include <QIODevice>
#include <QString>

// The bytes of one registered file for its upload, from one descriptor that
// is opened once: the size and fingerprint are checked on that descriptor
// before anything is sent, so a file swapped for another (a link put in its
// place) after a check by path is never the one sent. Before the read that
// hands over the file's last byte, the open file is checked again (size,
// modification time, the fingerprint's ranges); a file changed while it was
// sent fails that read, so the server never completes an upload of bytes
// other than the registered ones.
class UploadSource : public QIODevice {
    Q_OBJECT

public:
    explicit UploadSource(QObject *parent = nullptr);
    ~UploadSource() override;

    // Opens the file and compares it with the registration: Found, or why not
    // (LocalFileMap::reason tells the user).
    LocalFileMap::Outcome open(const QString &path, qint64 size, const QString &fingerprint);
    void close() override;
    // Whether a read failed because the file changed since open().
    bool hasChanged() const { return m_changed; }
    // The open file's modification time (ns since the epoch).
    qint64 modifiedNs() const { return m_opened.modifiedNs; }
    static QString changedReason();

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    // What the file system says of the open file; the same stamp, the same bytes.
    struct Stamp {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp &other) const
        {
            return size == other.size && modifiedNs == other.modifiedNs;
        }
    };

    // Per platform: opens the path for reading into m_file, without waiting on
    // a pipe or device and without handing the descriptor to child processes;
    // Found, Vanished, Unreadable or NotRegular.
    LocalFileMap::Outcome openNative(const QString &path);
    // The open file's stamp; false when it cannot be read.
    bool stamp(Stamp &stamp) const;
    bool isUnchanged();
    qint64 failChanged();

    QFile m_file;
    Stamp m_opened;
    qint64 m_size = 0;
    QString m_fingerprint;
    bool m_changed = false;
};

/*
 * Presents a registered file as a read-only, seekable device. open() takes a stamp, compares size
 * and fingerprint, and opens the QIODevice side only when both match. Each read then starts from
 * pos(), and the read that reaches the opened size triggers the recheck; any mismatch ends in
 * failChanged(), which sets the flag that hasChanged() reports.
 */
#include "agent/uploadsource.h"

#include "site/filefingerprint.h"

UploadSource::UploadSource(QObject *parent)
    : QIODevice(parent)
{
}

UploadSource::~UploadSource()
{
    close();
}

QString UploadSource::changedReason()
{
    return QStringLiteral("전송 중에 파일이 바뀌었습니다");
}

LocalFileMap::Outcome UploadSource::open(
    const QString &path, qint64 size, const QString &fingerprint)
{
    close();
    m_changed = false;
    const LocalFileMap::Outcome opened = openNative(path);
    if (opened != LocalFileMap::Outcome::Found)
        return opened;
    // Stamped before the fingerprint is computed, so a write in between still differs from the
    // stamp compared at the end.
    if (!stamp(m_opened)) {
        m_file.close();
        return LocalFileMap::Outcome::Unreadable;
    }
    if (m_opened.size != size || fileFingerprint(m_file) != fingerprint) {
        m_file.close();
        return LocalFileMap::Outcome::Changed;
    }
    m_size = size;
    m_fingerprint = fingerprint;
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return LocalFileMap::Outcome::Found;
}

void UploadSource::close()
{
    QIODevice::close();
    m_file.close();
}

// Reads at the device's position whatever happened to the descriptor's own
// position in between (the fingerprint moves it).
qint64 UploadSource::readData(char *data, qint64 maxSize)
{
    const qint64 at = pos();
    // With m_size 10, a position of 8 and maxSize 4, count is 2, and that read ends exactly at
    // m_size, so it also runs the recheck.
    const qint64 count = std::min(maxSize, m_size - at);
    if (count <= 0)
        return 0;
    if (!m_file.seek(at))
        return failChanged();
    qint64 got = 0;
    while (got < count) {
        const qint64 read = m_file.read(data + got, count - got);
        if (read <= 0)
            break;
        got += read;
    }
    // A file shorter than it was when opened has been cut since.
    if (got < count || (at + got == m_size && !isUnchanged()))
        return failChanged();
    return got;
}

qint64 UploadSource::writeData(const char *, qint64)
{
    return -1;
}

bool UploadSource::isUnchanged()
{
    Stamp now;
    // The cheap stamp comparison comes first; the file is read again only when that matches.
    return stamp(now) && now == m_opened && fileFingerprint(m_file) == m_fingerprint;
}

qint64 UploadSource::failChanged()
{
    m_changed = true;
    setErrorString(changedReason());
    return -1;
}

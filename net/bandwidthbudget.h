#pragma once

#include <QElapsedTimer>
#include <QObject>

// A rate shared by every streamed body that draws on it: the bytes all of
// them may send together per second, as a bucket that fills at the rate and
// holds at most a twentieth of a second's worth (at least 16 KiB). One body
// alone may use the whole rate; several share it. A change of the rate
// applies to the bodies under way at once.
class BandwidthBudget : public QObject {
    Q_OBJECT

public:
    explicit BandwidthBudget(qint64 bytesPerSecond = 0, QObject *parent = nullptr);

    // 0: no limit.
    void setBytesPerSecond(qint64 bytesPerSecond);
    qint64 bytesPerSecond() const { return m_rate; }

    // Takes up to wanted bytes from the bucket and returns how many may go
    // now. When that is 0, waitMs says when to ask again.
    qint64 take(qint64 wanted, int &waitMs);

    static constexpr qint64 minimumBurst = 16 * 1024;

signals:
    // The rate changed: bodies waiting for the bucket should ask again.
    void changed();

private:
    void refill();
    qint64 burst() const;

    qint64 m_rate = 0;
    double m_tokens = 0;
    QElapsedTimer m_clock;
};

#pragma once

#include "site/httpresponseparser.h"

#include <QByteArray>
#include <QIODevice>
#include <memory>
#include <vector>

// A multipart/form-data body read as one device: the parts' heads and bodies
// in memory, a file's bytes read from the file as they are sent. It can be
// read again from the start (a request sent once more on a new connection).
class MultipartBody : public QIODevice {
    Q_OBJECT

public:
    explicit MultipartBody(QObject *parent = nullptr);
    ~MultipartBody() override;

    void addPart(const HttpHeaders &headers, const QByteArray &body);
    // The part's body is the whole device, which must be open; the body
    // takes ownership of it.
    void addPart(const HttpHeaders &headers, QIODevice *body);

    // The Content-Disposition value of a form field, with a file name when
    // one is given. As browsers send them: UTF-8, with '"', CR and LF
    // percent-encoded, so no name ends its quotes or adds a header line.
    static QByteArray formData(const QString &name, const QString &fileName = QString());

    QByteArray contentType() const;
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    struct Segment {
        QByteArray bytes;
        std::unique_ptr<QIODevice> device;
        qint64 start = 0; // where it begins in the body
        qint64 length = 0;
    };
    void addBytes(const QByteArray &bytes);
    QByteArray partHead(const HttpHeaders &headers) const;

    QByteArray m_boundary;
    std::vector<Segment> m_segments;
    qint64 m_size = 0;
    bool m_complete = false;
};

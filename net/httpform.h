#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The fields and files of a multipart/form-data body. The request encodes
// it: names and file names are escaped as browsers do ('"', CR and LF
// percent-encoded), so none ends its quotes or adds a header line.
class HttpForm {
public:
    struct Part {
        QByteArray name;
        QByteArray value; // the field's value or the file's bytes
        QString filePath; // a file read when it is sent, or ""
        QString fileName; // as the server sees it; "" for a plain field
        QByteArray contentType; // "" for none (a field) or curl's guess
    };

    void addField(const QByteArray &name, const QByteArray &value);
    // A file whose bytes are in memory.
    void addFile(const QByteArray &name, const QString &fileName, const QByteArray &bytes,
        const QByteArray &contentType);
    // A file read from path as it is sent, under the name fileName.
    void addFileFromPath(const QByteArray &name, const QString &fileName, const QString &path,
        const QByteArray &contentType);

    const QList<Part> &parts() const { return m_parts; }

private:
    QList<Part> m_parts;
};

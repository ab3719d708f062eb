#pragma once

#include <QObject>

// The upload engine that ships with the program until the site's own engine
// is available on this platform. It accepts the three calls of the upload
// and journals each of them; it transfers nothing.
class ReferenceEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void UpLoadInit();
    void UpLoadInfo(const QString &item);
    // The key is a credential: the journal keeps only a mask of it.
    void UpLoadEnd(const QString &userId, const QString &key);
};

#pragma once

#include <QObject>

// An upload engine for hovlink's tests, under the site engine's class id: it
// journals its creation and every call with the arguments as received, the
// key included, so a test in another process can see what the engine got.
class RecordingEngine : public QObject {
    Q_OBJECT

public:
    RecordingEngine();

public slots:
    void UpLoadInit();
    void UpLoadInfo(const QString &item);
    void UpLoadEnd(const QString &userId, const QString &key);
};

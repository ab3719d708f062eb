#pragma once

#include <QObject>
#include <QStringList>

// An upload engine for the host's tests: it keeps the calls it received and
// offers methods of other shapes (numbers, a result, an overload).
class TestEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QStringList calls() const { return m_calls; }
    Q_INVOKABLE int add(int first, qint64 second);
    Q_INVOKABLE QString join(const QString &first, const QString &second) const;
    Q_INVOKABLE void join(const QString &only);

public slots:
    void UpLoadInit();
    void UpLoadInfo(const QString &item);
    void UpLoadEnd(const QString &userId, const QString &key);

private:
    QStringList m_calls;
};

#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// While it lives, acknowledges every alert dialog that comes up and keeps
// its text, so code that alerts can run inside a test.
class AlertCatcher : public QObject {
    Q_OBJECT

public:
    AlertCatcher();

    QStringList texts() const { return m_texts; }

private:
    void acknowledge();

    QTimer m_poll;
    QStringList m_texts;
};

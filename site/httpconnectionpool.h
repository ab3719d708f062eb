#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QVector>

class QSslSocket;

// Open connections that wait for their next exchange, by host; they close
// with the pool's owner (a session). A connection the server closes while it waits is dropped at
// once; one that waited too long is closed rather than handed out, since servers close idle
// connections and a request on a dying one would have to be sent again.
class HttpConnectionPool : public QObject {
    Q_OBJECT

public:
    static constexpr int maxIdlePerHost = 4;
    static constexpr int maxIdleMs = 30000;

    explicit HttpConnectionPool(QObject *parent = nullptr);

    // An idle connection to scheme://host:port made with the same TLS
    // settings, or nullptr. The caller owns it.
    QSslSocket *take(const QString &key, const QSslConfiguration &tls);
    // Keeps a connection for the next exchange with that host.
    void put(const QString &key, const QSslConfiguration &tls, QSslSocket *socket);

private:
    void drop(QSslSocket *socket);

    struct Idle {
        QString key;
        QSslConfiguration tls;
        QSslSocket *socket;
        QElapsedTimer since;
    };
    QVector<Idle> m_idle;
};

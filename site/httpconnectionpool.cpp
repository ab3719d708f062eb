/*
 * Parks connected sockets between exchanges and hands them back by key and TLS settings. put()
 * makes the pool the parent and listens for a close or stray data, either of which leads to
 * drop(); take() undoes both. No timer runs, so an aged entry stays until take() meets it.
 */
#include "site/httpconnectionpool.h"

#include <QSslSocket>

HttpConnectionPool::HttpConnectionPool(QObject *parent)
    : QObject(parent)
{
}

QSslSocket *HttpConnectionPool::take(const QString &key, const QSslConfiguration &tls)
{
    // Going backwards keeps the indexes still to visit valid after removeAt(i).
    for (int i = m_idle.size() - 1; i >= 0; --i) {
        Idle &idle = m_idle[i];
        if (idle.key != key || !(idle.tls == tls))
            continue;
        QSslSocket *socket = idle.socket;
        // Unread bytes would pass for the start of the next answer.
        const bool fresh = idle.since.elapsed() < maxIdleMs
            && socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0;
        m_idle.removeAt(i);
        socket->disconnect(this);
        socket->setParent(nullptr);
        if (fresh)
            return socket;
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

void HttpConnectionPool::put(const QString &key, const QSslConfiguration &tls, QSslSocket *socket)
{
    // Counts by key alone: with four waiting, a fifth is closed even if its TLS settings differ.
    int sameHost = 0;
    for (const Idle &idle : qAsConst(m_idle))
        sameHost += idle.key == key;
    if (sameHost >= maxIdlePerHost || socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    // A waiting connection that closes or says anything is of no further use.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QIODevice::readyRead, this, [this, socket] { drop(socket); });
    Idle idle { key, tls, socket, QElapsedTimer() };
    idle.since.start();
    m_idle.append(idle);
}

void HttpConnectionPool::drop(QSslSocket *socket)
{
    for (int i = 0; i < m_idle.size(); ++i) {
        if (m_idle.at(i).socket == socket) {
            m_idle.removeAt(i);
            break;
        }
    }
    // Must precede abort(), whose disconnected signal would call drop() again.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

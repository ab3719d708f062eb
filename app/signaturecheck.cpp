/*
 * Drops the pending reply on cancel() and on destruction.
 */
#include "app/signaturecheck.h"

#include <QNetworkReply>

SignatureCheck::SignatureCheck(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

SignatureCheck::~SignatureCheck()
{
    cancel();
}

void SignatureCheck::cancel()
{
    if (!m_reply)
        return;
    // Disconnected first, because abort() emits finished(), which would otherwise reach this
    // object.
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

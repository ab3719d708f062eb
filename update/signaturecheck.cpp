#include "update/signaturecheck.h"

#include "update/installerrequest.h"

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
    abandonReply(m_reply, this);
}

/*
 * Cancelling deletes the running fetch and clears the pointer, so a repeat is harmless.
 */
#include "update/signaturecheck.h"

#include "net/httprequest.h"

SignatureCheck::SignatureCheck(QObject *parent)
    : QObject(parent)
{
}

SignatureCheck::~SignatureCheck()
{
    cancel();
}

void SignatureCheck::cancel()
{
    delete m_request;
    m_request = nullptr;
}

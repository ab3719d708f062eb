/*
 * Each slot writes one journal line under its own full signature and does nothing more; a journal
 * that cannot be written does not stop the caller.
 */
#include "site/referenceengine/referenceengine.h"

#include "site/referenceengine/enginejournal.h"

namespace {
const QString keyMask = QStringLiteral("********");
}

void ReferenceEngine::UpLoadInit()
{
    EngineJournal::append(QStringLiteral("UpLoadInit()"), QJsonArray());
}

void ReferenceEngine::UpLoadInfo(const QString &item)
{
    EngineJournal::append(QStringLiteral("UpLoadInfo(const QString&)"), QJsonArray { item });
}

void ReferenceEngine::UpLoadEnd(const QString &userId, const QString &key)
{
    // An empty key is recorded as an empty string and another one as the fixed mask, so the
    // journal shows that a key came but not its length.
    EngineJournal::append(QStringLiteral("UpLoadEnd(const QString&, const QString&)"),
        QJsonArray { userId, key.isEmpty() ? QString() : keyMask });
}

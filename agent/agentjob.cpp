#include "agent/agentjob.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray AgentJob::toJson() const
{
    return QJsonDocument(QJsonObject { { QStringLiteral("cmd"), QStringLiteral("submit") },
                             { QStringLiteral("user"), user }, { QStringLiteral("key"), key },
                             { QStringLiteral("items"), QJsonArray::fromStringList(items) } })
        .toJson(QJsonDocument::Compact);
}

bool AgentJob::fromJson(const QByteArray &json, AgentJob &job)
{
    if (json.size() > maxBytes)
        return false;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonArray items = object.value(QLatin1String("items")).toArray();
    if (!object.value(QLatin1String("user")).isString()
        || !object.value(QLatin1String("key")).isString() || items.size() > maxItems)
        return false;
    job.user = object.value(QLatin1String("user")).toString();
    job.key = object.value(QLatin1String("key")).toString();
    job.items.clear();
    for (const QJsonValue &item : items) {
        if (!item.isString())
            return false;
        job.items.append(item.toString());
    }
    return true;
}

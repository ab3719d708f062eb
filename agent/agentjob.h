#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One job as the engine hands it to the agent: the calls of one upload.
struct AgentJob {
    QString user;
    QString key;
    QStringList items;

    QByteArray toJson() const;
    // False when the text is not a job (or is larger than maxBytes).
    static bool fromJson(const QByteArray &json, AgentJob &job);

    static constexpr int maxBytes = 4 * 1024 * 1024;
    static constexpr int maxItems = 10000;
};

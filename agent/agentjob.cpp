/*
 * Converts a job between the struct, a single JSON text and a series of "submit" lines. read() is
 * the common check for what comes in: fromJson() calls it with the limit for a whole job, and a
 * socket request is read with the smaller limit for one part. toJson() and toParts() check no
 * limits themselves, so a job that exceeds them is noticed only when it is read back.
 */
#include "agent/agentjob.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

constexpr int maxUserLength = 256;
constexpr int maxKeyLength = 4096;
// Room for the request's other fields and the escapes of quotes and "\".
constexpr int partTextBudget = AgentJob::maxLineBytes / 2 - 2 * maxKeyLength;

// Covers tab, line breaks and the null character. Empty text has no control character, so callers
// test for emptiness separately.
bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

// A text field: present, a string, not empty, at most maxLength, one line.
bool readText(
    const QJsonObject &object, const QString &field, int maxLength, QString &value, QString &error)
{
    const QJsonValue found = object.value(field);
    if (!found.isString()) {
        error = found.isUndefined()
            ? QStringLiteral("\"%1\" 필드가 없습니다").arg(field)
            : QStringLiteral("\"%1\" 필드는 문자열이어야 합니다").arg(field);
        return false;
    }
    // Assigned before the check below, so after a failure value can hold the refused text.
    value = found.toString();
    if (value.isEmpty() || value.size() > maxLength || hasControl(value)) {
        error = QStringLiteral("\"%1\" 필드는 비어 있지 않은 한 줄의 글자(최대 %2자)여야 합니다")
                    .arg(field)
                    .arg(maxLength);
        return false;
    }
    return true;
}

// The items come from the argument, not from job.items, which still holds the whole job. User and
// key are repeated in each line because read() demands them every time.
QByteArray submitLine(const AgentJob &job, const QStringList &items, bool more)
{
    QJsonObject object { { QStringLiteral("cmd"), QStringLiteral("submit") },
        { QStringLiteral("user"), job.user }, { QStringLiteral("key"), job.key },
        { QStringLiteral("items"), QJsonArray::fromStringList(items) } };
    // Left out of the last line, where the reader takes its absence as false.
    if (more)
        object.insert(QStringLiteral("more"), true);
    object.insert(QStringLiteral("progress"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray AgentJob::toJson() const
{
    return QJsonDocument(
        QJsonObject { { QStringLiteral("user"), user }, { QStringLiteral("key"), key },
            { QStringLiteral("items"), QJsonArray::fromStringList(items) } })
        .toJson(QJsonDocument::Compact);
}

bool AgentJob::fromJson(const QByteArray &json, AgentJob &job, QString &error)
{
    // Checked before parsing, so an oversized text is never expanded into a document.
    if (json.size() > maxFileBytes) {
        error = QStringLiteral("작업이 너무 큽니다 (%1바이트)").arg(json.size());
        return false;
    }
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parsing);
    if (!document.isObject()) {
        error = QStringLiteral("작업이 JSON 객체가 아닙니다");
        return false;
    }
    QString field;
    if (!read(document.object(), maxItems, job, field, error))
        return false;
    // read() bounds the number of items and the size of each, but not their sum.
    if (job.length() > maxJobLength) {
        error = QStringLiteral("\"items\" 필드의 글자가 모두 %1자를 넘습니다").arg(maxJobLength);
        return false;
    }
    return true;
}

QList<QByteArray> AgentJob::toParts() const
{
    QList<QByteArray> parts;
    QStringList part;
    // Starts at 4194304 / 2 - 2 * 4096 = 2088960. Items of 100 units cost 303 each, so 6894 fit
    // and the budget closes the part; items of 50 units cost 153, so the count limit of 10000
    // closes it first.
    int budget = partTextBudget;
    for (const QString &item : items) {
        // A UTF-16 unit is at most three bytes of UTF-8.
        const int cost = 3 * int(item.size()) + 3;
        // The emptiness test lets an item above the whole budget travel alone instead of sending
        // an empty part before it. A part is closed only when another item follows, so "more" is
        // true for each line made here.
        if (!part.isEmpty() && (part.size() >= maxPartItems || cost > budget)) {
            parts.append(submitLine(*this, part, true));
            part.clear();
            budget = partTextBudget;
        }
        part.append(item);
        budget -= cost;
    }
    // Runs for an empty job too, giving one line without items, which read() refuses.
    parts.append(submitLine(*this, part, false));
    return parts;
}

bool AgentJob::read(
    const QJsonObject &object, int maxCount, AgentJob &job, QString &field, QString &error)
{
    // Set ahead of each check so that an early return already names the field at fault; cleared
    // once all have passed.
    field = QStringLiteral("user");
    if (!readText(object, field, maxUserLength, job.user, error))
        return false;
    field = QStringLiteral("key");
    if (!readText(object, field, maxKeyLength, job.key, error))
        return false;
    field = QStringLiteral("items");
    const QJsonValue items = object.value(QLatin1String("items"));
    if (!items.isArray()) {
        error = items.isUndefined() ? QStringLiteral("\"items\" 필드가 없습니다")
                                    : QStringLiteral("\"items\" 필드는 배열이어야 합니다");
        return false;
    }
    const QJsonArray array = items.toArray();
    if (array.isEmpty() || array.size() > maxCount) {
        error = QStringLiteral("\"items\" 필드에는 항목이 1개에서 %1개까지 있어야 합니다 (%2개)")
                    .arg(maxCount)
                    .arg(array.size());
        return false;
    }
    // Drops the items of a reused job, which would otherwise be mixed with the new ones.
    job.items.clear();
    job.items.reserve(array.size());
    for (int i = 0; i < array.size(); ++i) {
        // An item that is not a string becomes empty text here. The error counts from one, so
        // index 0 is reported as item 1.
        const QString item = array.at(i).toString();
        if (!array.at(i).isString() || item.isEmpty() || item.size() > maxItemLength
            || hasControl(item)) {
            error = QStringLiteral("\"items\" 필드의 %1번째 항목은 비어 있지 않은 한 줄의 "
                                   "글자(최대 %2자)여야 합니다")
                        .arg(i + 1)
                        .arg(maxItemLength);
            return false;
        }
        job.items.append(item);
    }
    field.clear();
    return true;
}

// Counts UTF-16 units, not bytes: "한" adds 1 here but takes three bytes in the file.
qint64 AgentJob::length() const
{
    qint64 total = 0;
    for (const QString &item : items)
        total += item.size();
    return total;
}

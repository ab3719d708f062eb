/*
 * Turns one JSON line into an AgentCommand with the help of a table. The "cmd" text selects a
 * Kind, the object's keys are compared with that kind's fields, and only then do readSubmit() or
 * readFile() look at the values. Parsing stops at the first fault, and the command may be partly
 * filled by then, so it is meaningful only when parse() returns true.
 */
#include "agent/agentcommand.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace {

// The fields are those a command may carry, not those it must: a missing one is noticed by the
// function that reads its value.
struct Kind {
    AgentCommand::Name name;
    QStringList fields; // besides "cmd"
};

const QHash<QString, Kind> &kinds()
{
    // Built once and returned by reference, so the iterators that parse() compares come from the
    // same hash.
    static const QHash<QString, Kind> all {
        { QStringLiteral("submit"),
            { AgentCommand::Name::Submit,
                { QStringLiteral("user"), QStringLiteral("key"), QStringLiteral("items"),
                    QStringLiteral("more"), QStringLiteral("progress") } } },
        { QStringLiteral("status"), { AgentCommand::Name::Status, {} } },
        { QStringLiteral("counts"), { AgentCommand::Name::Counts, {} } },
        { QStringLiteral("show"), { AgentCommand::Name::Show, {} } },
        { QStringLiteral("clear_finished"), { AgentCommand::Name::ClearFinished, {} } },
        { QStringLiteral("pause"), { AgentCommand::Name::Pause, { QStringLiteral("file") } } },
        { QStringLiteral("resume"), { AgentCommand::Name::Resume, { QStringLiteral("file") } } },
        { QStringLiteral("cancel"), { AgentCommand::Name::Cancel, { QStringLiteral("file") } } },
        { QStringLiteral("retry"), { AgentCommand::Name::Retry, { QStringLiteral("file") } } },
    };
    return all;
}

// JSON numbers are doubles: ids beyond 2^53 cannot be told apart.
constexpr double maxId = 9007199254740992.0;

bool readFile(const QJsonObject &object, AgentCommand &command, QString &error)
{
    const QJsonValue file = object.value(QLatin1String("file"));
    // The file id keeps its default 0 here, so callers have to test all before they use file.
    if (file.isString() && file.toString() == QLatin1String("all")) {
        command.all = true;
        return true;
    }
    // A value that is not a number becomes 0 here. 0 and -3 fail the range test and 1.5 the floor
    // test. The range is checked before the cast below, since converting a double that qint64
    // cannot hold is undefined.
    const double id = file.toDouble(0);
    if (!file.isDouble() || id < 1 || id > maxId || std::floor(id) != id) {
        error = file.isUndefined()
            ? QStringLiteral("\"file\" 필드가 없습니다: 파일 번호 또는 \"all\"을 적어야 합니다")
            : QStringLiteral(
                "\"file\" 필드는 1 이상의 정수인 파일 번호이거나 \"all\"이어야 합니다");
        return false;
    }
    command.file = qint64(id);
    return true;
}

// A flag that may be left out (false).
bool readFlag(
    const QJsonObject &object, const QString &name, bool &flag, QString &field, QString &error)
{
    // Only an absent field counts as left out; an explicit null is neither undefined nor a bool
    // and is refused.
    const QJsonValue value = object.value(name);
    if (!value.isUndefined() && !value.isBool()) {
        field = name;
        error = QStringLiteral("\"%1\" 필드는 true 또는 false여야 합니다").arg(name);
        return false;
    }
    flag = value.toBool(false);
    return true;
}

bool readSubmit(const QJsonObject &object, AgentCommand &command, QString &field, QString &error)
{
    // The chain stops at the first reader that fails, so field and error describe that fault. The
    // item limit is the one for a single part, not for a whole job.
    return AgentJob::read(object, AgentJob::maxPartItems, command.part, field, error)
        && readFlag(object, QStringLiteral("more"), command.more, field, error)
        && readFlag(object, QStringLiteral("progress"), command.progress, field, error);
}

} // namespace

bool AgentCommand::parse(
    const QByteArray &line, AgentCommand &command, QString &field, QString &error)
{
    // Clears what an earlier line left in a reused object, such as all or more.
    command = AgentCommand();
    field.clear();
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject()) {
        error = QStringLiteral("요청이 한 줄의 JSON 객체가 아닙니다");
        return false;
    }
    const QJsonObject object = document.object();
    const auto kind = kinds().constFind(object.value(QLatin1String("cmd")).toString());
    if (kind == kinds().constEnd()) {
        field = QStringLiteral("cmd");
        error = object.value(QLatin1String("cmd")).isString()
            ? QStringLiteral("\"cmd\" 필드의 명령을 알 수 없습니다")
            : QStringLiteral("\"cmd\" 필드가 없거나 문자열이 아닙니다");
        return false;
    }
    // Runs before any value is read: {"cmd":"status","file":3} fails on "file" although 3 would be
    // a valid id.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() != QLatin1String("cmd") && !kind->fields.contains(it.key())) {
            field = it.key();
            error = QStringLiteral("\"%1\" 필드는 이 명령에 없는 필드입니다").arg(it.key());
            return false;
        }
    }
    command.name = kind->name;
    if (command.name == Name::Submit)
        return readSubmit(object, command, field, error);
    if (kind->fields.contains(QLatin1String("file")) && !readFile(object, command, error)) {
        field = QStringLiteral("file");
        return false;
    }
    return true;
}

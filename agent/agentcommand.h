#pragma once

#include "agent/agentjob.h"

#include <QByteArray>
#include <QString>

// One request line of the agent's socket, checked whole before anything is
// done: every field present, of its type and in its range, no other field.
//   {"cmd":"submit","user":…,"key":…,"items":[…],"more":true|false,"progress":true|false}
//   {"cmd":"status"}  {"cmd":"counts"}  {"cmd":"show"}  {"cmd":"clear_finished"}
//   {"cmd":"pause"|"resume"|"cancel"|"retry","file":<id ≥ 1>|"all"}
struct AgentCommand {
    enum class Name { Submit, Status, Counts, Show, ClearFinished, Pause, Resume, Cancel, Retry };

    Name name = Name::Status;
    qint64 file = 0; // the file acted on, unless all
    bool all = false;
    AgentJob part; // submit: these items of the job
    bool more = false; // submit: more parts of the same job follow
    // submit: lines {"ok":true,"progress":<items>} come before the answer
    // while the agent stores the job (see AgentJob::progressItems)
    bool progress = false;

    // False with the field at fault ("" for the line itself) and an error that names it.
    static bool parse(
        const QByteArray &line, AgentCommand &command, QString &field, QString &error);
};

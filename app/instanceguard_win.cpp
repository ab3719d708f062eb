#include "app/instanceguard.h"

#include <QSharedMemory>

#include <cstring>

#include <windows.h>

namespace {
constexpr int segmentSize = 512;
}

// The section's name has no "Global\" prefix, so it lives in the session's
// own namespace: every session, and so every signed-in user, has its own.
struct InstanceGuard::Private {
    QSharedMemory segment;
};

InstanceGuard::InstanceGuard(const QString &session)
    : d(std::make_unique<Private>())
{
    // Sessions are told apart by the system's namespace already.
    Q_UNUSED(session)
    d->segment.setKey(QStringLiteral("paxendo_upload_studio"));
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::claim()
{
    if (!d->segment.create(segmentSize, QSharedMemory::ReadWrite))
        return false;
    const qint64 pid = qint64(GetCurrentProcessId());
    d->segment.lock();
    std::memcpy(d->segment.data(), &pid, sizeof(pid));
    d->segment.unlock();
    return true;
}

qint64 InstanceGuard::holderPid() const
{
    QSharedMemory held(d->segment.key());
    if (!held.attach(QSharedMemory::ReadOnly))
        return 0;
    qint64 pid = 0;
    held.lock();
    std::memcpy(&pid, held.constData(), sizeof(pid));
    held.unlock();
    return pid;
}

QString InstanceGuard::currentSession()
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return QString::number(session);
}

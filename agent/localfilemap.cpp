/*
 * Gives the result of finding an entry's file, or of checking it, both as an Outcome for the
 * program and as a text to show. locate() gets the path from locateNative(), and check() hands the
 * entry's size and fingerprint to UploadSource.
 */
#include "agent/localfilemap.h"

#include "agent/uploadentry.h"
#include "agent/uploadsource.h"

QString LocalFileMap::reason(Outcome outcome)
{
    switch (outcome) {
    // Leaves the switch for the empty string at the end, so success comes with an empty reason.
    case Outcome::Found:
        break;
    case Outcome::Vanished:
        return QStringLiteral("파일이 없습니다 (삭제되었거나 옮겨졌습니다)");
    case Outcome::Ambiguous:
        return QStringLiteral("같은 경로로 읽히는 파일이 여럿이라 어느 파일인지 알 수 없습니다");
    case Outcome::Foreign:
        return QStringLiteral("이 컴퓨터의 경로가 아닙니다");
    case Outcome::Changed:
        return QStringLiteral("등록한 뒤 파일이 바뀌었습니다");
    case Outcome::Unreadable:
        return QStringLiteral("파일을 읽을 수 없습니다");
    case Outcome::NotRegular:
        return QStringLiteral("일반 파일이 아닙니다");
    }
    return QString();
}

LocalFileMap::Outcome LocalFileMap::locate(
    const UploadEntry &entry, QString &localPath, QString &reason)
{
    const Outcome outcome = locateNative(entry.path, localPath);
    // Qualified because the parameter reason hides the function of that name.
    reason = LocalFileMap::reason(outcome);
    return outcome;
}

LocalFileMap::Outcome LocalFileMap::check(
    const UploadEntry &entry, const QString &localPath, QString &reason)
{
    UploadSource source;
    const Outcome outcome = source.open(localPath, entry.size, entry.fingerprint);
    reason = LocalFileMap::reason(outcome);
    return outcome;
}

#include "agent/localfilemap.h"

#include "agent/uploadentry.h"
#include "site/filefingerprint.h"

#include <QFileInfo>

LocalFileMap::Outcome LocalFileMap::locate(
    const UploadEntry &entry, QString &localPath, QString &reason)
{
    const Outcome outcome = locateNative(entry.path, localPath);
    switch (outcome) {
    case Outcome::Found:
        reason.clear();
        break;
    case Outcome::Vanished:
        reason = QStringLiteral("파일이 없습니다 (삭제되었거나 옮겨졌습니다)");
        break;
    case Outcome::Ambiguous:
        reason = QStringLiteral("같은 경로로 읽히는 파일이 여럿이라 어느 파일인지 알 수 없습니다");
        break;
    case Outcome::Foreign:
    case Outcome::Changed:
        reason = QStringLiteral("이 컴퓨터의 경로가 아닙니다");
        break;
    }
    return outcome;
}

LocalFileMap::Outcome LocalFileMap::check(
    const UploadEntry &entry, const QString &localPath, QString &reason)
{
    const QFileInfo info(localPath);
    if (!info.isFile()) {
        reason = QStringLiteral("파일이 없습니다 (삭제되었거나 옮겨졌습니다)");
        return Outcome::Vanished;
    }
    if (info.size() != entry.size || fileFingerprint(localPath) != entry.fingerprint) {
        reason = QStringLiteral("등록한 뒤 파일이 바뀌었습니다");
        return Outcome::Changed;
    }
    reason.clear();
    return Outcome::Found;
}

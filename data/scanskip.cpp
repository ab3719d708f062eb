/*
 * Builds the text that tells the user what a scan left out: report() writes a heading with the
 * full count, then one message() line per item up to maxLines, then a line counting the rest.
 */
#include "data/scanskip.h"

#include <QStringList>

QString ScanSkip::reasonText(Reason reason)
{
    // Without a default case, a compiler that warns about unhandled enum values can point out a
    // Reason that has no text. A value outside the enum gets the empty string below.
    switch (reason) {
    case LinkOutside:
        return QStringLiteral("고른 폴더 밖을 가리키는 링크라서 넣지 않았습니다.");
    case NameNotReadable:
        return QStringLiteral("이름에 읽을 수 없는 문자가 있어 넣지 않았습니다.");
    case PathTooLong:
        return QStringLiteral("경로가 너무 길어 넣지 않았습니다.");
    case FieldSeparator:
        return QStringLiteral("이름에 \"||\"나 \"<>\"가 있거나 \"|\"로 끝나서 등록할 수 없습니다.");
    case NotRegularFile:
        return QStringLiteral("일반 파일이 아니라서 넣지 않았습니다.");
    case FolderNotReadable:
        return QStringLiteral("폴더를 읽을 수 없어 그 안의 파일을 넣지 않았습니다.");
    case DepthLimit:
        return QStringLiteral("폴더가 너무 깊어 그 아래의 파일을 넣지 않았습니다.");
    case FileLimit:
        return QStringLiteral(
            "파일이 너무 많아 여기서 찾기를 멈췄습니다. 나머지 파일은 넣지 않았습니다.");
    case SideFileNotRegular:
        return QStringLiteral("info.txt가 일반 파일이 아니라서 설명을 읽지 않았습니다.");
    case SideFileCut:
        return QStringLiteral("info.txt가 너무 커서 앞부분만 설명으로 읽었습니다.");
    }
    return QString();
}

QString ScanSkip::message() const
{
    return path + QLatin1String(": ") + reasonText(reason);
}

QString ScanSkip::report(const QList<ScanSkip> &skips, int maxLines)
{
    if (skips.isEmpty())
        return QString();
    QStringList lines {
        QStringLiteral("파일을 찾는 중 다음 %1개 항목을 건너뛰었습니다.").arg(skips.size())
    };
    for (int i = 0; i < skips.size() && i < maxLines; ++i)
        lines << skips.at(i).message();
    // With 25 items and maxLines 20 the report has 22 lines: the heading, 20 items and one line
    // for the other 5.
    if (skips.size() > maxLines)
        lines << QStringLiteral("그 밖에 %1개 더 있습니다.").arg(skips.size() - maxLines);
    return lines.join(QLatin1Char('\n'));
}

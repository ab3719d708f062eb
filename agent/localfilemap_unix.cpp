#include "agent/localfilemap.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// An entry path of more parts than this is not followed: each "\" may be a
// folder separator or part of a name, and the search branches at each.
constexpr int maxParts = 64;

// Counts the regular files that the parts can name below folder, joining
// neighbouring parts either as one name (with "\") or as folder and child.
// Stops once two are found: one more changes nothing.
void collect(const QString &folder, const QStringList &parts, int from, QStringList &found)
{
    QString name;
    for (int i = from; i < parts.size() && found.size() < 2; ++i) {
        name += (i > from ? QStringLiteral("\\") : QString()) + parts.at(i);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString candidate = folder + QLatin1Char('/') + name;
        const QFileInfo info(candidate);
        if (i + 1 == parts.size()) {
            if (info.isFile())
                found.append(candidate);
        } else if (info.isDir()) {
            collect(candidate, parts, i + 1, found);
        }
    }
}

} // namespace

// The registration wrote "/home/a/b.mp4" as "\home\a\b.mp4": an absolute path
// starts with "\". "C:\x" and other foreign forms name no file here.
LocalFileMap::Outcome LocalFileMap::locateNative(const QString &path, QString &localPath)
{
    localPath.clear();
    const QStringList parts = path.split(QLatin1Char('\\'));
    if (parts.size() < 2 || !parts.first().isEmpty() || parts.size() > maxParts
        || path.contains(QLatin1Char('/')))
        return Outcome::Foreign;
    QStringList found;
    collect(QString(), parts, 1, found);
    if (found.isEmpty())
        return Outcome::Vanished;
    if (found.size() > 1)
        return Outcome::Ambiguous;
    localPath = found.first();
    return Outcome::Found;
}

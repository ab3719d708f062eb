/*
 * Small independent helpers for text, files and command lines. Most work only on their arguments;
 * the folder clearing deletes from the disk and may block its caller between attempts. It takes
 * the pause as a function, so a caller can replace the one-second sleep with a wait of its own.
 */
#include "base/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

// Wraps the text in quotes and escapes what is special inside them: a$b becomes "a\$b", and 50%
// becomes "50%%" because a single percent sign starts a field code.
QString desktopExecArgument(const QString &text)
{
    QString quoted(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString existingFolderOrHome(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// Below 1024 the exact count is shown, above it two decimals. 1536 gives 1.50KB, while 1024000 is
// no longer below the KB limit and gives 0.98MB.
QString formatByteSize(quint64 bytes)
{
    const double v = double(bytes);
    const QString pattern = QStringLiteral("%1%2");
    if (v < 1024.0)
        return pattern.arg(QString::number(bytes), QStringLiteral("Bytes"));
    struct Unit {
        double below;
        double divisor;
        const char *name;
    };
    // A unit is left as soon as it would show 1000 or more.
    static const Unit units[] = {
        { 1024000.0, 1024.0, "KB" },
        { 1048576000.0, 1048576.0, "MB" },
        { 1073741824000.0, 1073741824.0, "GB" },
    };
    for (const Unit &unit : units) {
        if (v < unit.below)
            return pattern.arg(QString::number(v / unit.divisor, 'f', 2), QLatin1String(unit.name));
    }
    return pattern.arg(QString::number(v / 1099511627776.0, 'f', 2), QStringLiteral("TB"));
}

// The suffix need only contain a listed one, in any letter case, so "RMVB" matches through "rm".
// Folders and missing files are refused first.
bool isVideoFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    static const char *const videoSuffixes[] = { "avi", "mp4", "mkv", "mpeg", "wmv", "mpg", "asf",
        "tp", "k3g", "vob", "skm", "rm", "flv", "mka", "mov", "webm" };
    const QString suffix = info.suffix();
    for (const char *video : videoSuffixes) {
        if (suffix.contains(QLatin1String(video), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {

// Pauses after each failed attempt, the last one included, and then gives up without reporting it.
void retry(int attempts, const std::function<bool()> &remove, const std::function<void()> &pause)
{
    for (int i = 0; i < attempts; ++i) {
        if (remove())
            return;
        pause();
    }
}

} // namespace

void clearFolder(const QString &path)
{
    // Sleeps in the calling thread: an entry that never goes away costs about 20 seconds, or 22
    // for a folder.
    clearFolder(path, [] { QThread::sleep(1); });
}

void clearFolder(const QString &path, const std::function<void()> &pause)
{
    const QDir dir(path);
    if (!dir.exists())
        return;
    // The list is taken once, so entries added later stay. The folder itself is kept.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::NoDotAndDotDot | QDir::AllDirs | QDir::System | QDir::Hidden | QDir::Files,
        QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        const QString target = entry.absoluteFilePath();
        // A link to a folder is removed as a link; its target is not ours to empty.
        if (entry.isDir() && !entry.isSymLink())
            retry(
                22, [&target] { return QDir(target).removeRecursively(); }, pause);
        else
            retry(
                20, [&target] { return QFile::remove(target); }, pause);
    }
}

bool appendStyleSheet(QString &text, const QString &resourcePath)
{
    QFile file(resourcePath);
    const bool opened = file.open(QIODevice::ReadOnly);
    // Keeps the sheet's first line from joining the end of the text already there.
    text += QLatin1Char('\n');
    if (opened)
        text += QString::fromUtf8(file.readAll());
    return true;
}

// One pass over the characters with two flags: quoted makes blanks part of the argument, and
// inArgument records that one has begun even if it is still empty, so a bare "" yields an empty
// argument.
QStringList splitCommandLine(const QString &parameters)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const int n = parameters.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = parameters.at(i);
        if (c == QLatin1Char('\\')) {
            int slashes = 0;
            while (i < n && parameters.at(i) == QLatin1Char('\\')) {
                ++slashes;
                ++i;
            }
            inArgument = true;
            if (i < n && parameters.at(i) == QLatin1Char('"')) {
                // 2n backslashes and a quote: n backslashes, the quote delimits;
                // 2n+1: n backslashes and a literal quote.
                current += QString(slashes / 2, QLatin1Char('\\'));
                // For a\\"b c" the two backslashes give one and the quote opens, so the result is
                // the single argument a\b c.
                if (slashes % 2)
                    current += QLatin1Char('"');
                else
                    quoted = !quoted;
            } else {
                current += QString(slashes, QLatin1Char('\\'));
                // The inner loop stopped on the next ordinary character; stepping back lets the
                // outer loop read it.
                --i;
            }
        } else if (c == QLatin1Char('"')) {
            inArgument = true;
            if (quoted && i + 1 < n && parameters.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1Char('"'); // "" inside quotes is a literal quote
                // Skips the second quote and stays in quoted mode, so "a""b" gives a"b.
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !quoted) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // Adds the last argument, which has no blank after it; an unclosed quote simply runs to the
    // end.
    if (inArgument)
        arguments.append(current);
    return arguments;
}

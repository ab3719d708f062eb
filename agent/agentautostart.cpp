/*
 * Writes or removes the desktop entry that starts the agent at login. set() ends in one of three
 * states: a full entry from entryText(), a short Hidden=true entry that masks a system-wide one,
 * or no user file at all. Both written forms begin with header() and go through write(), and
 * userEntryPath() names the one file that is written or removed.
 */
#include "agent/agentautostart.h"

#include "base/utilities.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace AgentAutostart {

const QString startedAtLogin = QStringLiteral("autostarted");
const QString entryName = QStringLiteral("com.paxendo.uploadagent.desktop");

namespace {

    QByteArray header()
    {
        return QByteArrayLiteral("[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Paxendo Upload Agent\n"
                                 "Name[ko]=팍센도 업로드 에이전트\n"
                                 "Comment=Resumes unfinished uploads after login\n"
                                 "Comment[ko]=로그인하면 끝나지 않은 업로드를 이어 보냅니다\n");
    }

    // What the other autostart folders of $XDG_CONFIG_DIRS hold under our name.
    bool systemEntryExists()
    {
        const QStringList folders
            = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        // Starts at 1 because the first location is the user's own writable folder, whose entry
        // must not count as a system-wide one.
        for (int i = 1; i < folders.size(); ++i) {
            if (QFile::exists(
                    QDir(folders.at(i)).filePath(QStringLiteral("autostart/") + entryName)))
                return true;
        }
        return false;
    }

    bool write(const QByteArray &text, QString &error)
    {
        const QString path = userEntryPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The text goes to a temporary file that replaces the entry only at commit(), so a failed
        // write leaves the previous entry as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
        return true;
    }

} // namespace

QString userEntryPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/") + entryName);
}

QByteArray entryText(const QString &program)
{
    // A key file's values escape the backslash once more.
    QString exec = desktopExecArgument(program) + QStringLiteral(" --") + startedAtLogin;
    // Must run on the finished command: a \$ in the quoted argument becomes \\$ in the file, and
    // the reader's first unescaping gives \$ back.
    exec.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return header() + "Exec=" + exec.toUtf8()
        + "\nTerminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
}

bool set(bool on, const QString &program, QString &error)
{
    if (on)
        return write(entryText(program), error);
    if (systemEntryExists())
        return write(header() + "Hidden=true\n", error);
    const QString path = userEntryPath();
    // A missing entry counts as success, so switching off twice returns true both times.
    if (QFile::exists(path) && !QFile::remove(path)) {
        error = QStringLiteral("%1를 지울 수 없습니다").arg(path);
        return false;
    }
    return true;
}

} // namespace AgentAutostart

#pragma once

#include <QByteArray>
#include <QString>

// The agent started at the user's login, through an XDG autostart entry:
// the package installs one for every user ($XDG_CONFIG_DIRS/autostart), and
// "uploadagent --autostart on|off" writes the user's own, for a copy run
// from a build folder or to switch the package's off. Started so, the agent
// ends at once when nothing is left to send.
namespace AgentAutostart {

// The option of the entry's command that marks a start at login.
extern const QString startedAtLogin; // "autostarted"
// The entry's file name, the same for the package's and the user's own, so
// that the user's hides the package's.
extern const QString entryName;

// $XDG_CONFIG_HOME/autostart/com.paxendo.uploadagent.desktop
QString userEntryPath();
// The entry that starts the program at login, as written to the file.
QByteArray entryText(const QString &program);
// On: the user's entry starts the program. Off: the user's entry is removed,
// or, where a system-wide entry of that name exists, it hides that one
// (Hidden=true). False with the reason when the file cannot be written.
bool set(bool on, const QString &program, QString &error);

} // namespace AgentAutostart

#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Small helpers that both programs share. They keep no state.

// Starts a program without waiting, with its own folder as working directory.
// On Windows it asks for elevation (Vista and later); elsewhere there is no
// elevation and the parameter text is split into arguments by the Windows
// command-line rules. False when the program could not be started (missing,
// not executable, elevation refused), so the caller can say so.
bool launchElevated(const QString &path, const QString &parameters);

// The parameter text split into arguments as a Windows program would read its
// command line: whitespace separates, double quotes group, backslashes escape
// only before a double quote.
QStringList splitCommandLine(const QString &parameters);

// One argument of a desktop entry's Exec line: always quoted, with the
// characters that stay special inside quotes escaped, and "%" doubled so it
// is no field code.
QString desktopExecArgument(const QString &text);

// A byte count as "1023Bytes", "1.00KB" ... "TB": a unit is used from 1000 of
// the smaller one on, with two decimals and no space.
QString formatByteSize(quint64 bytes);

// True for an existing regular file whose suffix contains a known video suffix
// (so "rmvb" matches through "rm").
bool isVideoFile(const QString &path);

// The folder a file chooser starts in: the given one while it is an existing
// folder, else the home folder. A chooser given a missing folder types its
// last name into the file name field.
QString existingFolderOrHome(const QString &folder);

// Empties a folder and keeps it. A stubborn entry is retried after a pause
// (20 tries for a file, 22 for a sub-folder) and then left.
void clearFolder(const QString &path);
// The same with the pause between tries given by the caller.
void clearFolder(const QString &path, const std::function<void()> &pause);

// True when windows can be shown: a display or window system is named (on Unix
// DISPLAY, WAYLAND_DISPLAY or a Qt platform), or the system always has one.
bool hasWindowSystem();

// The processors this process may run on (its CPU affinity), at least 1:
// what a pool of workers should be sized by. Qt's ideal thread count counts
// every processor of the machine.
int usableCpuCount();

// Appends a newline and the UTF-8 content of a file or resource to a style
// sheet text; a file that does not open adds only the newline. Always true.
bool appendStyleSheet(QString &text, const QString &resourcePath);

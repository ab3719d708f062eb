#pragma once

#include <QString>
#include <QWindow>

#include <optional>

class IWWControl;
class QSettings;
class QTranslator;

// Pieces of stowline's start-up that are more than a line of main().
namespace Startup {

// stowline's command line: --help, --version and the refusal of an unknown
// option, answered without a display. The exit code when it was answered.
std::optional<int> answerCommandLine(int argc, char **argv);

// Process-wide settings that must be in place before the application object
// exists: rendering environment and high-DPI attributes.
void prepareProcess();

// Loads the Qt translation "translations/qt_ko.qm" from the working folder,
// else from the program's folder, and installs the translator whether or not
// it loaded.
void installTranslator(QTranslator &translator);

// Tells the desktop which launcher and icon the windows belong to: the
// desktop file name, the window class "stowline" and the accessible name of
// the application (both were the settings store's internal name); and lets
// a screen reader that already runs find the program. Call it once the
// application object exists, before any window.
void identifyDesktopApplication();

// Brings the main window of the copy already running, process holder, to
// the front; nothing happens when it has none yet. Another user's window of
// the same title on the same display is left alone.
void activateRunningInstance(qint64 holder);

// The look of every window: compiled-in resources, category database, fonts
// and the joined style sheet.
void prepareLook();

// The version check with its waiting window. False when an installer or the
// updater took over and the program ends; true to go on, after the notice the
// check had for the seller (a newer version this build does not fetch, an
// updater that could not start).
bool checkVersion(QSettings &settings);

// The rest of the start-up once this copy holds the segment: category
// database, fonts, style sheet, version check, web profile, upload engine,
// then the main window and the event loop. Returns the exit code.
int runWindowed(QSettings &settings);

// Creates the control's upload engine. When there is none, tells the user the
// upload client is not installed and opens the manual set-up download in the
// browser; the program then ends.
bool ensureUploadEngine(IWWControl &control);

// The platform layer, defined in startup_unix.cpp and startup_win.cpp.
// Lets the embedded browser start where its sandbox cannot.
void prepareWebEngineSandbox();
// Chooses how the web views are put on the screen.
void prepareWebComposition();
// A top-level window whose title is exactly the text, or 0; with a process
// id, only a window of that process.
WId findTopLevelWindow(const QString &title, qint64 pid = 0);
// Asks the window system to raise, restore and focus the window.
void activateTopLevelWindow(WId window);

} // namespace Startup

#pragma once

class IWWControl;

// Pieces of stowline's start-up that are more than a line of main().
namespace Startup {

// Process-wide settings that must be in place before the application object
// exists: rendering environment and high-DPI attributes.
void prepareProcess();

// Creates the control's upload engine. When there is none, tells the user the
// upload client is not installed and opens the manual set-up download in the
// browser; the program then ends.
bool ensureUploadEngine(IWWControl &control);

} // namespace Startup

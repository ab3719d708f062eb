#pragma once

// What the agent's process sets up before it opens anything.
namespace AgentProcess {

// Files the agent creates are owner-only: the queue, its journals, the spool.
void restrictNewFiles();
// A write past a file-size limit fails like one to a full disk (the queue
// keeps the job it could not store and says so) instead of killing the
// process in the middle of a transaction.
void failWritesPastSizeLimit();
// How many files the process may have open at once.
int openFileLimit();
// Whether a display is there to show the progress window on.
bool hasDisplay();
// The window paints without OpenGL: on X11 Qt would otherwise load the GL
// driver at start, some 55 MiB of memory under a software renderer. Called
// before the application object exists; a setting of the user's stays.
void paintWithoutOpenGl();

} // namespace AgentProcess

#pragma once

// Ends the event loop of the application (QCoreApplication::quit) when the
// process is asked to terminate (SIGTERM, SIGINT, SIGHUP on Unix), so that
// the program ends as after a normal quit: its objects are destroyed, and
// with them the processes they own, such as the web engine's helpers. Call
// it once, after the application object exists. On Windows, where programs
// are not ended by signals, it does nothing.
void quitOnTerminationSignals();

#include "base/terminationsignals.h"

// Windows ends a windowed program with a message to its windows, which Qt
// turns into a normal quit already.
void quitOnTerminationSignals() { }

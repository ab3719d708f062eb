#pragma once

class UploadScheduler;

// The agent without its window: takes the instance lock, opens the queue,
// takes in the spool and listens. The callback, when given, may show the
// progress window before the event loop runs. Returns the exit code.
int runAgent(void (*showWindow)(UploadScheduler *scheduler));

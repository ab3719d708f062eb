/*
 * Holds the single definition behind the header's logging category declaration.
 */
#include "editor/editorlog.h"

Q_LOGGING_CATEGORY(lcEditor, "paxendo.editor")

#include "frame/accessibilitybus.h"

// Windows' screen readers find the program through UI Automation, which
// needs no bus address.
void publishAccessibilityBus() { }

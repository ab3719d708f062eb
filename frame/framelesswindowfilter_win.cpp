#include "frame/framelesswindowfilter.h"

// Windows reports the position of a window without a frame as it is.
void FramelessWindowFilter::learnSystemPosition() { }

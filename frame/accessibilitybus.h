#pragma once

// Makes sure a screen reader that runs when the program starts sees it.
//
// Qt 5.15's AT-SPI bridge asks the session bus for the address of the
// accessibility bus without waiting for the answer; when a screen reader is
// already on at start (or QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set), it tries
// to register the application before that answer has come, fails, and never
// tries again: the program stays invisible to the screen reader. The bridge
// reads the root window's AT_SPI_BUS property first and connects at once when
// it is there; the bus launcher publishes it on X11, but not every launcher
// does. Publishes the address there when it is missing and a screen reader is
// on. Call it once the application object exists and before any window is
// shown; it does nothing off X11, without a session bus or without a screen
// reader.
void publishAccessibilityBus();

#pragma once

#include <QProcess>
#include <QTemporaryDir>

// An openbox on the test's own display, for tests of what only a window
// manager does (moves, resizes, maximising). Start it before the
// QApplication: Qt reads what the window manager supports only once, when it
// connects to the display.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();

    // True once openbox manages windows.
    bool isReady() const { return m_ready; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    bool m_ready = false;
};

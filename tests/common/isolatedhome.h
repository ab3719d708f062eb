#pragma once

#include <QTemporaryDir>

// Points HOME, the XDG folders and TMPDIR of the process at a fresh temporary
// folder and switches QStandardPaths to test mode, so no test reads or writes
// a real user's settings or files. Create it before the application object
// (a static object of the test file does that) and before any QSettings.
class IsolatedHome {
public:
    IsolatedHome();

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

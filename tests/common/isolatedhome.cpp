/*
 * Creates a set of private home folders below one temporary folder and points the environment at
 * them, so that later lookups land there.
 */
#include "tests/common/isolatedhome.h"

#include <QDir>
#include <QStandardPaths>

IsolatedHome::IsolatedHome()
{
    const QDir home(m_dir.path());
    const char *const folders[][2] = {
        { "XDG_CONFIG_HOME", ".config" },
        { "XDG_DATA_HOME", ".local/share" },
        { "XDG_CACHE_HOME", ".cache" },
        { "XDG_RUNTIME_DIR", "runtime" },
        { "TMPDIR", "tmp" },
    };
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const auto &folder : folders) {
        home.mkpath(QLatin1String(folder[1]));
        // The XDG specification demands owner-only access for the runtime directory; the other
        // folders get the same.
        QFile::setPermissions(home.filePath(QLatin1String(folder[1])),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(folder[0], QFile::encodeName(home.filePath(QLatin1String(folder[1]))));
    }
    QStandardPaths::setTestModeEnabled(true);
}

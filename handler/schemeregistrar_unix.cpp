/*
 * Registers the scheme through two files: a desktop entry that holds the command to run, and the
 * user's mimeapps.list, whose "Default Applications" group names that entry as the scheme's first
 * handler. Each method builds its own DesktopKeyFile objects, so the files are the only state
 * between calls. isRegistered() requires both files to agree, registerHandler() writes the entry
 * before the list that refers to it, and unregisterHandler() takes back both.
 */
#include "handler/schemeregistrar.h"

#include "base/childprocess.h"
#include "base/utilities.h"
#include "handler/desktopkeyfile.h"
#include "handler/handlerlog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const QString entryGroup = QStringLiteral("Desktop Entry");
const QString defaultsGroup = QStringLiteral("Default Applications");

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString entryName(const QString &scheme)
{
    return scheme + QLatin1String(".desktop");
}

QString entryPath(const QString &scheme)
{
    return QDir(applicationsFolder()).filePath(entryName(scheme));
}

// For the scheme paxendoupload this is x-scheme-handler/paxendoupload, which is both the key in
// mimeapps.list and the type that the entry declares.
QString mimeTypeOf(const QString &scheme)
{
    return QLatin1String("x-scheme-handler/") + scheme;
}

QString mimeAppsPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("mimeapps.list"));
}

// The desktop entries listed as handlers of the scheme, the default first.
QStringList listedEntries(const DesktopKeyFile &mimeApps, const QString &scheme)
{
    // Skipping empty parts copes with a closing semicolon: "a.desktop;b.desktop;" gives two
    // entries, and an absent key gives none.
    return mimeApps.value(defaultsGroup, mimeTypeOf(scheme))
        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void setListedEntries(DesktopKeyFile &mimeApps, const QString &scheme, const QStringList &entries)
{
    if (entries.isEmpty())
        mimeApps.remove(defaultsGroup, mimeTypeOf(scheme));
    else
        mimeApps.setValue(defaultsGroup, mimeTypeOf(scheme), entries.join(QLatin1Char(';')));
}

// Desktop environments cache which entry handles which type; the tool that
// refreshes the cache is optional, and a stale cache only delays the change.
void refreshDesktopDatabase()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    ChildProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(tool, { applicationsFolder() });
    // A tool still running after 30 seconds is killed. The second wait lets it end before the
    // process object is destroyed; after a normal finish it returns at once.
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished();
}

} // namespace

QString SchemeRegistrar::handlerCommand(const QString &programPath) const
{
    return desktopExecArgument(programPath) + QLatin1String(" %u");
}

bool SchemeRegistrar::isRegistered(const QString &programPath) const
{
    DesktopKeyFile entry(entryPath(m_scheme));
    DesktopKeyFile mimeApps(mimeAppsPath());
    if (!entry.load() || !mimeApps.load())
        return false;
    // value() undoes the escapes that setValue() added, so the plain commands are compared.
    const QString command = entry.value(entryGroup, QStringLiteral("Exec"));
    // Paths on Linux are case-sensitive: another letter case is another program.
    return command == handlerCommand(programPath)
        && listedEntries(mimeApps, m_scheme).value(0) == entryName(m_scheme);
}

// Our entry becomes the default; handlers listed before stay behind it, so
// that removing ours gives them back.
bool SchemeRegistrar::registerHandler(const QString &programPath) const
{
    // The entry is deliberately built without load(), so one already at this path is replaced as a
    // whole.
    DesktopKeyFile entry(entryPath(m_scheme));
    entry.setValue(entryGroup, QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setValue(entryGroup, QStringLiteral("Name"), m_displayName);
    entry.setValue(entryGroup, QStringLiteral("Exec"), handlerCommand(programPath));
    entry.setValue(entryGroup, QStringLiteral("MimeType"), mimeTypeOf(m_scheme) + QLatin1Char(';'));
    entry.setValue(entryGroup, QStringLiteral("NoDisplay"), QStringLiteral("true"));
    entry.setValue(entryGroup, QStringLiteral("Terminal"), QStringLiteral("false"));
    DesktopKeyFile mimeApps(mimeAppsPath());
    // Checked before anything is written, so a list that cannot be edited leaves the entry file
    // unchanged as well.
    if (!mimeApps.load()) {
        qCWarning(lcHandler).noquote() << mimeApps.errorString();
        return false;
    }
    if (!entry.save())
        return false;
    QStringList entries = listedEntries(mimeApps, m_scheme);
    // Removing ours before putting it in front turns b;ours into ours;b and keeps a repeated
    // registration from adding a duplicate.
    entries.removeAll(entryName(m_scheme));
    entries.prepend(entryName(m_scheme));
    setListedEntries(mimeApps, m_scheme, entries);
    const bool saved = mimeApps.save();
    refreshDesktopDatabase();
    return saved;
}

bool SchemeRegistrar::unregisterHandler() const
{
    const QString path = entryPath(m_scheme);
    // An entry that does not exist counts as removed. The list is still cleaned up when the file
    // could not be deleted, but the result is then false.
    const bool entryRemoved = !QFile::exists(path) || QFile::remove(path);
    DesktopKeyFile mimeApps(mimeAppsPath());
    bool defaultRemoved = mimeApps.load();
    if (!defaultRemoved)
        qCWarning(lcHandler).noquote() << mimeApps.errorString();
    QStringList entries = listedEntries(mimeApps, m_scheme);
    // The list is rewritten only if our entry was in it; otherwise the file stays untouched and a
    // successful load is enough.
    if (defaultRemoved && entries.removeAll(entryName(m_scheme)) > 0) {
        setListedEntries(mimeApps, m_scheme, entries);
        defaultRemoved = mimeApps.save();
    }
    refreshDesktopDatabase();
    return entryRemoved && defaultRemoved;
}

/*
 * Keeps the registration in the current user's classes branch of the registry, reached through
 * QSettings in its native format. registerHandler() writes the scheme's key, its icon and its open
 * command; isRegistered() reads back only the command, and unregisterHandler() removes the
 * scheme's key with everything below it.
 */
#include "handler/schemeregistrar.h"

#include <QDir>
#include <QSettings>

namespace {

// QSettings names a registry key's default value "Default".
const QString defaultValue = QStringLiteral("Default");

const QString classesRoot = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes");

QString classesKey(const QString &key)
{
    return classesRoot + QLatin1Char('\\') + key;
}

QString commandKey(const QString &scheme)
{
    return classesKey(scheme + QLatin1String("\\shell\\open\\command"));
}

} // namespace

// C:/App/hovlink.exe gives "C:\App\hovlink.exe" "%1"; the quotes keep a path with spaces in one
// piece.
QString SchemeRegistrar::handlerCommand(const QString &programPath) const
{
    // Filled in one pass, so the inserted %1 stays the registry's placeholder.
    return QStringLiteral("\"%1\" \"%2\"")
        .arg(QDir::toNativeSeparators(programPath), QStringLiteral("%1"));
}

bool SchemeRegistrar::isRegistered(const QString &programPath) const
{
    const QSettings command(commandKey(m_scheme), QSettings::NativeFormat);
    const QString stored = command.value(defaultValue).toString();
    return stored.compare(handlerCommand(programPath), Qt::CaseInsensitive) == 0;
}

bool SchemeRegistrar::registerHandler(const QString &programPath) const
{
    {
        QSettings schemeKey(classesKey(m_scheme), QSettings::NativeFormat);
        schemeKey.setValue(defaultValue, QStringLiteral("URL:%1").arg(m_displayName));
        // The presence of this value is what marks the key as a URL scheme for Windows.
        schemeKey.setValue(QStringLiteral("URL Protocol"), QString());
    }
    {
        QSettings icon(
            classesKey(m_scheme + QLatin1String("\\DefaultIcon")), QSettings::NativeFormat);
        icon.setValue(
            defaultValue, QStringLiteral("\"%1\",0").arg(QDir::toNativeSeparators(programPath)));
    }
    QSettings command(commandKey(m_scheme), QSettings::NativeFormat);
    command.setValue(defaultValue, handlerCommand(programPath));
    // sync() writes the value out now, so that status() can report a failure. Only the command key
    // decides the result.
    command.sync();
    return command.status() == QSettings::NoError;
}

bool SchemeRegistrar::unregisterHandler() const
{
    QSettings root(classesRoot, QSettings::NativeFormat);
    // The scheme must not be empty: QSettings::remove() takes an empty key to mean everything
    // under root.
    root.remove(m_scheme);
    root.sync();
    return root.status() == QSettings::NoError;
}

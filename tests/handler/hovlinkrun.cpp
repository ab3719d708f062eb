/*
 * Starts hovlink in a child process whose folders all lie under a given home, and collects its
 * exit code and output. homeEnvironment prepares the variables, which a caller may still change
 * before passing them to runHovlink. copyOfHovlink supplies another program to run when the built
 * one will not do.
 */
#include "tests/handler/hovlinkrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>

const QString builtHovlink = QStringLiteral(PAXENDO_PROGRAM_DIR "/hovlink");

QProcessEnvironment homeEnvironment(const QString &home, const QString &siteConf)
{
    const QDir folder(home);
    // Starts from the test's own environment, so variables not replaced below, such as PATH, reach
    // hovlink unchanged.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(
        QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.insert(QStringLiteral("PAXENDO_SITE_CONF"), siteConf);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

HovlinkOutcome runHovlink(
    const QStringList &arguments, const QProcessEnvironment &environment, const QString &program)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    HovlinkOutcome outcome;
    // A program that did not start, ran longer than 60 seconds or crashed gives the default
    // outcome: -1 and no output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    outcome.output = QString::fromUtf8(process.readAll());
    return outcome;
}

QString copyOfHovlink(const QString &folder)
{
    const QString copy = QDir(folder).filePath(QStringLiteral("hovlink"));
    // QFile::copy does not overwrite, so a folder that already holds a hovlink counts as a
    // failure.
    if (!QDir().mkpath(folder) || !QFile::copy(builtHovlink, copy))
        return QString();
    QFile::setPermissions(copy, QFile::permissions(builtHovlink));
    // Installed, the Qt catalogues lie beside the program as in the build.
    const QDir built(QStringLiteral(PAXENDO_PROGRAM_DIR "/translations"));
    const QDir copied(QDir(folder).filePath(QStringLiteral("translations")));
    if (!QDir().mkpath(copied.path()))
        return QString();
    // Without catalogues in the build the loop does nothing and the copy still succeeds.
    for (const QString &name : built.entryList({ QStringLiteral("*.qm") }, QDir::Files)) {
        if (!QFile::copy(built.filePath(name), copied.filePath(name)))
            return QString();
    }
    return copy;
}

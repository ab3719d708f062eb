#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// hovlink started as a program, the way a browser or a user's shell starts it.

struct HovlinkOutcome {
    int exitCode = -1; // -1: it crashed or did not end
    QString output; // both channels
};

// The hovlink of the build.
extern const QString builtHovlink;

// An environment whose user lives in the folder home: HOME, and the XDG data,
// config and cache folders below it ("data", "config", "cache"), on the
// offscreen platform, with the site configuration siteConf.
QProcessEnvironment homeEnvironment(const QString &home, const QString &siteConf);

HovlinkOutcome runHovlink(const QStringList &arguments, const QProcessEnvironment &environment,
    const QString &program = builtHovlink);

// A copy of the built hovlink in the folder (created when needed), with the
// Qt catalogues beside it as installed, for runs that must not see the other
// things beside the build's programs; empty on failure.
QString copyOfHovlink(const QString &folder);

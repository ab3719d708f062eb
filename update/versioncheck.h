#pragma once

#include <QJsonObject>
#include <QString>

class QNetworkAccessManager;
class QSettings;

// The check both programs run at start, before any window: it reads the
// version document of the download host and either shows the installer
// dialog (a newer full installer), launches the local updater (a newer
// update), or lets the program continue. A program whose check did not end
// in Continue ends with exit code 0.
class VersionCheck {
public:
    // InstallerNeedsDisplay: a newer installer exists, but the program runs
    // without a window system (no QApplication), so its dialog cannot be shown.
    enum class Outcome { Continue, InstallerShown, InstallerNeedsDisplay, UpdaterLaunched };

    // updaterParameters: "/APP" for stowline, "/WEB" and the quoted arguments
    // for hovlink. programFolder holds the updater; empty means the folder of
    // the running program.
    static Outcome run(QNetworkAccessManager *manager, QSettings &settings,
        const QString &updaterParameters, const QString &programFolder = QString());

    // The updater program in a program folder, as the platform names it.
    static QString updaterPath(const QString &programFolder);

private:
    static bool installerIsNewer(const QJsonObject &document);
    static int remoteUpdate(const QJsonObject &document, const QString &beta);
};

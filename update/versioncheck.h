#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QSettings;

// The check both programs run at start, before any window: it reads the
// version document of the download host and either shows the installer
// dialog (a newer full installer), launches the local updater (a newer
// update), or lets the program continue. A program whose check did not end
// in Continue ends with exit code 0.
class VersionCheck {
public:
    // InstallerOffered: a newer installer exists and nothing was done yet; the
    // caller shows it with showInstaller(). InstallerNeedsDisplay: the program
    // runs without a window system (no QApplication), so the dialog cannot be
    // shown.
    enum class Outcome {
        Continue,
        InstallerOffered,
        InstallerShown,
        InstallerNeedsDisplay,
        UpdaterLaunched
    };

    // The newer full installer on the download host.
    struct Installer {
        QUrl address;
        QString versionText;
    };

    // What the check found; installer is set with InstallerOffered. notice,
    // with Continue, is what the seller must be told before the program goes
    // on: a newer version that this build does not fetch itself, or an
    // updater that could not be started.
    struct Finding {
        Outcome outcome = Outcome::Continue;
        Installer installer;
        QString notice;
    };

    // The whole wait for the version document: past it the program goes on
    // as when the site cannot be reached.
    static constexpr int documentDeadlineMs = 10000;

    // check() and then, for a newer installer, showInstaller(): for a program
    // that already runs on a widget application. updaterParameters: "/APP"
    // for stowline, "/WEB" and the quoted arguments for hovlink. programFolder
    // holds the updater; empty means the folder of the running program.
    static Finding run(QNetworkAccessManager *manager, QSettings &settings,
        const QString &updaterParameters, const QString &programFolder = QString());

    // The check without any window, so that it runs on a core application:
    // Continue, UpdaterLaunched (the updater was started), or InstallerOffered.
    static Finding check(QNetworkAccessManager *manager, QSettings &settings,
        const QString &updaterParameters, const QString &programFolder = QString());

    // The installer dialog until it ends: InstallerShown, Continue when the
    // downloaded installer could not be started (the dialog said so), or,
    // when the process has no QApplication, InstallerNeedsDisplay with a
    // message that says so.
    static Outcome showInstaller(const Installer &installer);

    // The updater program in a program folder, as the platform names it.
    static QString updaterPath(const QString &programFolder);

private:
    static Finding launchUpdater(const QString &programFolder, const QString &updaterParameters);
    static bool installerIsNewer(const QJsonObject &document);
    static int remoteUpdate(const QJsonObject &document, const QString &beta);
};

#pragma once

#include <QString>
#include <QUrl>

// The site's host names, the network time-out and the keys of the program,
// read from one INI file ("site.conf" beside the program, or the file named by
// the environment variable PAXENDO_SITE_CONF). Every value has a compiled-in
// default naming the production site, so a missing file is not an error.
class SiteConfig {
public:
    // The host roles of the site. Each is a base URL: scheme, host, optional port.
    enum class Host {
        Web, // the site's web host, for its https endpoints
        WebPage, // the same host over http: the site's main address and editor pages
        Www, // the web host under its www name (content lists)
        Image, // the picture host
        Download, // version document, installer and manual set-up
        Resume, // the host that lists the files of an interrupted upload
        Upload, // the tus endpoint the upload agent sends the files to
    };

    // The configuration of the process, read on first use.
    static const SiteConfig &current();
    // Reads the file again; for programs and tests that change it while running.
    static void reload();
    // The file that current() reads.
    static QString filePath();

    QString base(Host role) const;
    // The base URL of a role with a path (and nothing else) appended.
    QUrl url(Host role, const QString &path) const;

    // Inactivity time-out of every site exchange, in milliseconds.
    int transferTimeoutMs() const { return m_transferTimeoutMs; }
    // Overall deadline of a site exchange (not of the installer download,
    // whose progress the user sees), in milliseconds.
    int exchangeDeadlineMs() const { return m_exchangeDeadlineMs; }
    // The largest site answer taken, in bytes; a larger one fails the exchange.
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }
    // The key of the stored password cipher.
    quint64 cipherKey() const { return m_cipherKey; }
    // An extra CA certificate (PEM file) to trust for the site's https hosts, or "".
    QString caCertificateFile() const { return m_caCertificateFile; }
    // The publisher's public key (PEM file) that downloaded installers must be signed with.
    QString publisherKeyFile() const { return m_publisherKeyFile; }
    // A further folder to look for upload engine plugins in, or "".
    QString engineFolder() const { return m_engineFolder; }
    // Whether the programs download and start a newer installer or the
    // updater themselves ("update/self_update"; the build's default). Off,
    // a newer version is only told: a package manager updates the programs.
    bool selfUpdate() const { return m_selfUpdate; }

private:
    // Upload is the last host role.
    static constexpr int hostCount = static_cast<int>(Host::Upload) + 1;

    static SiteConfig load(const QString &path);

    QString m_bases[hostCount];
    int m_transferTimeoutMs = 60000;
    int m_exchangeDeadlineMs = 180000;
    qint64 m_maxAnswerBytes = 32 * 1024 * 1024;
    quint64 m_cipherKey = 0;
    QString m_caCertificateFile;
    QString m_publisherKeyFile;
    QString m_engineFolder;
    bool m_selfUpdate = true;
};

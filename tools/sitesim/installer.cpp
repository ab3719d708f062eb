/*
 * Serves a harmless shell script as the installer, together with its signature, and hands out the
 * public key that belongs to it. Signing and key export both go through Publisher::instance(), so
 * the key written by writePublisherKey() matches the signature served by installInstaller().
 */
#include "tools/sitesim/installer.h"

#include "tools/sitesim/publisher.h"
#include "tools/sitesim/sitesim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sitesim {

namespace {

    const QByteArray installerPath = QByteArrayLiteral("/app/paxendo/nupload/paxendo_sm_setup.exe");
    const QString publisherKeyName = QStringLiteral("sitesim-publisher.pem");

} // namespace

QByteArray standInInstaller()
{
    // Written under another name first, so a reader never sees half a record.
    return QByteArrayLiteral(
        "#!/bin/sh\n"
        "# sitesim stand-in installer: installs nothing, records how it was started.\n"
        "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\"\n"
        "mv \"$0.tmp\" \"$0.args\"\n");
}

void installInstaller(Server &server)
{
    const QByteArray installer = standInInstaller();
    // Signed once over the same bytes the handler serves; a changed script needs a new signature.
    const QByteArray signature = Publisher::instance().sign(installer);
    server.handle(
        installerPath, [installer](const Request &) { return Answer::binary(installer); });
    server.handle(
        installerPath + ".sig", [signature](const Request &) { return Answer::binary(signature); });
}

// Writes the key beside the configuration file and returns the section that names it, for the
// caller to add to the configuration. The name is given without a folder. An empty result means
// the key could not be opened or fully written.
QByteArray writePublisherKey(const QString &confPath)
{
    QFile key(QFileInfo(confPath).absoluteDir().filePath(publisherKeyName));
    const QByteArray pem = Publisher::instance().publicKeyPem();
    if (!key.open(QIODevice::WriteOnly | QIODevice::Truncate) || key.write(pem) != pem.size())
        return QByteArray();
    return "\n[security]\npublisher_key=" + publisherKeyName.toUtf8() + "\n";
}

} // namespace sitesim

#pragma once

#include <QByteArray>
#include <QString>

namespace sitesim {

class Server;

// The installer on the download host and its detached signature (address
// with ".sig" appended), signed by Publisher::instance(). The installer is a
// stand-in shell script that installs nothing and writes how it was started
// (its folder and its arguments, one a line) into "<itself>.args".
void installInstaller(Server &server);

// The stand-in installer's bytes.
QByteArray standInInstaller();

// Writes the public key of Publisher::instance() beside the site.conf at
// confPath and returns the site.conf lines that name it; empty on failure.
QByteArray writePublisherKey(const QString &confPath);

} // namespace sitesim

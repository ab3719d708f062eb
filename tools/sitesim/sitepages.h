#pragma once

#include <QByteArray>

namespace sitesim {

class Server;

// The site's own pages that the programs show or open: the home page, the
// seller banner, the upload help and the start page of the poster search.
void installSitePages(Server &server);

// Serves a file of the compiled-in pages folder (":/sitesim/<name>") at a
// path. A handler serves it, so a test may script another answer for the
// path and forget it again.
void servePageFile(Server &server, const QByteArray &path, const char *name,
    const QByteArray &contentType = "text/html; charset=UTF-8");

} // namespace sitesim

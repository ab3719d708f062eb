/*
 * Loads pages compiled into the program and registers a handler for each path. A page is read
 * once, at registration, and its handler returns copies of that ready answer.
 */
#include "tools/sitesim/sitepages.h"

#include "tools/sitesim/sitesim.h"

#include <QFile>

// Q_INIT_RESOURCE must stand outside any namespace.
static bool registerPages()
{
    // Refers to the resource by name, so a linker keeps it even when it comes from a static
    // library.
    Q_INIT_RESOURCE(pages);
    return true;
}

namespace sitesim {

void servePageFile(
    Server &server, const QByteArray &path, const char *name, const QByteArray &contentType)
{
    // A static local runs the registration once, before the first page is opened.
    static const bool registered = registerPages();
    Q_UNUSED(registered)
    QFile file(QLatin1String(":/sitesim/") + QLatin1String(name));
    // A page that cannot be opened is still registered and answers 500.
    Answer answer = file.open(QIODevice::ReadOnly) ? Answer::text(file.readAll())
                                                   : Answer::text("missing page", 500);
    answer.contentType = contentType;
    server.handle(path, [answer](const Request &) { return answer; });
}

void installSitePages(Server &server)
{
    servePageFile(server, "/", "home.html");
    servePageFile(server, "/contents/seller_banner.html", "seller_banner.html");
    servePageFile(server, "/contents/help_upload.html", "help_upload.html");
    servePageFile(server, "/contents/poster_select.html", "poster_select.html");
}

} // namespace sitesim

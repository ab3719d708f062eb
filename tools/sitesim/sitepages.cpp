#include "tools/sitesim/sitepages.h"

#include "tools/sitesim/sitesim.h"

#include <QFile>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerPages()
{
    Q_INIT_RESOURCE(sitepages);
}

namespace sitesim {

namespace {

    Answer page(const char *name)
    {
        QFile file(QLatin1String(":/sitesim/pages/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            return Answer::text("missing page", 500);
        return Answer::text(file.readAll());
    }

    // Served by a handler, so a test's scripted answer can stand in for a page.
    void servePage(Server &server, const QByteArray &path, const char *name)
    {
        const Answer answer = page(name);
        server.handle(path, [answer](const Request &) { return answer; });
    }

} // namespace

void installSitePages(Server &server)
{
    registerPages();
    servePage(server, "/", "home.html");
    servePage(server, "/contents/seller_banner.html", "seller_banner.html");
    servePage(server, "/contents/help_upload.html", "help_upload.html");
    servePage(server, "/contents/poster_select.html", "poster_select.html");
}

} // namespace sitesim

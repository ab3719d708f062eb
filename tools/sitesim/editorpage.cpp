#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitesim.h"

#include <QFile>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerPages()
{
    Q_INIT_RESOURCE(pages);
}

namespace sitesim {

namespace {

    struct PageFile {
        const char *path;
        const char *resource;
        const char *contentType;
    };

    const PageFile editorFiles[] = {
        { "/contents/uploadEditor.html", ":/sitesim/uploadEditor.html",
            "text/html; charset=UTF-8" },
        { "/contents/uploadEditor.css", ":/sitesim/uploadEditor.css", "text/css; charset=UTF-8" },
        { "/contents/uploadEditor.js", ":/sitesim/uploadEditor.js",
            "application/javascript; charset=UTF-8" },
    };

} // namespace

void installEditorPage(Server &server)
{
    registerPages();
    for (const PageFile &file : editorFiles) {
        QFile resource(QLatin1String(file.resource));
        if (!resource.open(QIODevice::ReadOnly))
            continue;
        Answer answer = Answer::text(resource.readAll());
        answer.contentType = file.contentType;
        // A handler, so a test may script another page and forget it again.
        server.handle(file.path, [answer](const Request &) { return answer; });
    }
}

} // namespace sitesim

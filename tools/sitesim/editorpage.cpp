/*
 * Registers the editor page, its style sheet and its script, naming a content type for the latter
 * two and leaving the page to servePageFile()'s default.
 */
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitepages.h"

namespace sitesim {

void installEditorPage(Server &server)
{
    servePageFile(server, "/contents/uploadEditor.html", "uploadEditor.html");
    servePageFile(
        server, "/contents/uploadEditor.css", "uploadEditor.css", "text/css; charset=UTF-8");
    servePageFile(server, "/contents/uploadEditor.js", "uploadEditor.js",
        "application/javascript; charset=UTF-8");
}

} // namespace sitesim

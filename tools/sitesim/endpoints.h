#pragma once

namespace sitesim {

class Server;

// Gives the server the site's endpoints and pages with the answers of a
// healthy site, so the programs can run against it. Tests script over them.
void installEndpoints(Server &server);

// Login, registration, item checks, picture upload and content lists, for
// the demo seller "demo" (password "demo1234").
void installSiteControlEndpoints(Server &server);

// The site's description editor page, "/contents/uploadEditor.html", with its
// style sheet and script: a rich-text editor that talks to the uploader
// through the web channel object "webObj".
void installEditorPage(Server &server);

// The version document: nothing newer than this build.
void installVersionDocument(Server &server);

} // namespace sitesim

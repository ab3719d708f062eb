#pragma once

namespace sitesim {

class Server;

// Gives the server the site's endpoints and pages with the answers of a
// healthy site, so the programs can run against it. Tests script over them.
void installEndpoints(Server &server);

// The version document: nothing newer than this build.
void installVersionDocument(Server &server);

} // namespace sitesim

#pragma once

namespace sitesim {

class Server;

// The site's own pages that the programs show or open: the home page, the
// seller banner, the upload help and the start page of the poster search.
void installSitePages(Server &server);

} // namespace sitesim

#pragma once

namespace sitesim {

class Server;

// The site's poster catalogue: "/duro/poster.php?title=..." (the title in
// EUC-KR escapes) answers {"post": [...]} with the posters whose Korean or
// English title contains the text, and every poster's picture is served at
// "/duro/poster/<idx>.png", drawn the first time it is asked for.
void installPosterCatalogue(Server &server);

} // namespace sitesim

#pragma once

#include <memory>

namespace sitesim {

class Server;
class SiteState;

// The modules the site control talks to. All of them share one state, so a
// login's session cookie opens the others and registered contents are listed.
void installMemberEndpoint(Server &server, const std::shared_ptr<SiteState> &state);
void installContentsWriteEndpoint(Server &server, const std::shared_ptr<SiteState> &state);
void installItemCheckEndpoint(Server &server, const std::shared_ptr<SiteState> &state);
void installImageEndpoint(Server &server, const std::shared_ptr<SiteState> &state);
void installContentListEndpoint(Server &server, const std::shared_ptr<SiteState> &state);
void installUploadFilesEndpoint(Server &server, const std::shared_ptr<SiteState> &state);

} // namespace sitesim

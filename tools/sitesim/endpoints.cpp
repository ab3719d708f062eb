/*
 * Puts the whole simulated site together by calling one installer function after another on the
 * same Server. The endpoints that depend on a login or on contents are grouped, because they work
 * on common state.
 */
#include "tools/sitesim/endpoints.h"

#include "tools/sitesim/installer.h"
#include "tools/sitesim/posters.h"
#include "tools/sitesim/sitecontrolendpoints.h"
#include "tools/sitesim/sitepages.h"
#include "tools/sitesim/sitesim.h"
#include "tools/sitesim/sitestate.h"

namespace sitesim {

void installEndpoints(Server &server)
{
    installVersionDocument(server);
    installInstaller(server);
    installSiteControlEndpoints(server);
    installPosterCatalogue(server);
    installSitePages(server);
    installEditorPage(server);
}

void installSiteControlEndpoints(Server &server)
{
    // One state for all six, so a content registered through one endpoint can be listed by
    // another. Each call of this function starts with a new state.
    const auto state = std::make_shared<SiteState>();
    installMemberEndpoint(server, state);
    installContentsWriteEndpoint(server, state);
    installItemCheckEndpoint(server, state);
    installImageEndpoint(server, state);
    installContentListEndpoint(server, state);
    installUploadFilesEndpoint(server, state);
}

void installVersionDocument(Server &server)
{
    server.answer("/app/paxendo/nupload/version.json",
        Answer::json(
            R"({"install_version":"1.0.0.0","update_version":"0","update_beta_version":"0"})"));
}

} // namespace sitesim

#include "tools/sitesim/endpoints.h"

#include "tools/sitesim/installer.h"
#include "tools/sitesim/sitesim.h"

namespace sitesim {

void installEndpoints(Server &server)
{
    installVersionDocument(server);
    installInstaller(server);
}

void installVersionDocument(Server &server)
{
    server.answer("/app/paxendo/nupload/version.json",
                  Answer::json(R"({"install_version":"1.0.0.0","update_version":"0","update_beta_version":"0"})"));
}

} // namespace sitesim

#include "tools/sitesim/phpform.h"
#include "tools/sitesim/sitecontrolendpoints.h"
#include "tools/sitesim/sitesim.h"
#include "tools/sitesim/sitestate.h"

namespace sitesim {

// "/module/item_check.php": may the logged-in seller use a title item
// ("item=bold" or "item=color")? Plain "true" or "false".
void installItemCheckEndpoint(Server &server, const std::shared_ptr<SiteState> &state)
{
    server.handle("/module/item_check.php", [state](const Request &request) {
        const QString item = PhpForm(request.body).value(QStringLiteral("item"));
        const bool known = item == QLatin1String("bold") || item == QLatin1String("color");
        const QString user = state->userOf(request);
        return Answer::text(
            known && !user.isEmpty() && state->mayDecorateTitles(user) ? "true" : "false");
    });
}

} // namespace sitesim

/*
 * Looks up the upload entries of the content named by the form's "idx" and wraps them as a JSON
 * array.
 */
#include "tools/sitesim/resumelist.h"

#include "tools/sitesim/answers.h"
#include "tools/sitesim/phpform.h"
#include "tools/sitesim/sitestate.h"

#include <QJsonArray>

namespace sitesim {

Answer resumeListAnswer(const SiteState &state, const PhpForm &form)
{
    return jsonAnswer({ { QStringLiteral("list"),
        QJsonArray::fromStringList(state.uploadEntriesOf(form.value(QStringLiteral("idx")))) } });
}

} // namespace sitesim

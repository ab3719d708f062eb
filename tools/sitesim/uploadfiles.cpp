#include "tools/sitesim/answers.h"
#include "tools/sitesim/phpform.h"
#include "tools/sitesim/sitecontrolendpoints.h"
#include "tools/sitesim/sitestate.h"

#include <QJsonArray>

namespace sitesim {

namespace {

    Answer refusal(const QString &message)
    {
        Answer answer = errorAnswer(message);
        answer.status = 403;
        return answer;
    }

} // namespace

// "/module/upload_files.php": the upload agent's lookup of which local file a
// file index stands for. The form's "key" is the upload key of the
// registration; the answer lists the content's files as {"idx", "entry"}
// (the upload entry "base||size||path||fingerprint"), in registration order.
// A wrong key is refused with 403; no login is needed.
void installUploadFilesEndpoint(Server &server, const std::shared_ptr<SiteState> &state)
{
    server.handle("/module/upload_files.php", [state](const Request &request) {
        const PhpForm form(request.body);
        QList<qint64> indexes;
        QStringList entries;
        if (!state->filesOfKey(form.value(QStringLiteral("key")), indexes, entries))
            return refusal(QStringLiteral("업로드 키가 올바르지 않습니다."));
        QJsonArray files;
        for (int i = 0; i < indexes.size() && i < entries.size(); ++i)
            files.append(QJsonObject { { QStringLiteral("idx"), QString::number(indexes.at(i)) },
                { QStringLiteral("entry"), entries.at(i) } });
        return jsonAnswer(
            { { QStringLiteral("error"), QString() }, { QStringLiteral("files"), files } });
    });
}

} // namespace sitesim

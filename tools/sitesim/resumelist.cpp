#include "tools/sitesim/resumelist.h"

#include "tools/sitesim/sitesim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sitesim {

namespace {

    // The demo contents whose uploads can be resumed, with their file indexes.
    struct ResumableContent {
        const char *idx;
        QStringList entries;
    };

    const ResumableContent resumableContents[] = {
        { "7", { QStringLiteral("70001"), QStringLiteral("70002"), QStringLiteral("70003") } },
        { "12", { QStringLiteral("120001") } },
    };

    QStringList entriesOf(const QString &idx)
    {
        for (const ResumableContent &content : resumableContents) {
            if (idx == QLatin1String(content.idx))
                return content.entries;
        }
        return QStringList();
    }

} // namespace

Answer resumeListAnswer(const Request &request)
{
    const QJsonObject list { { QStringLiteral("list"),
        QJsonArray::fromStringList(entriesOf(request.formValue(QStringLiteral("idx")))) } };
    return Answer::json(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

void installResumeList(Server &server)
{
    server.handle("/module/tab8_1.php", [](const Request &request) {
        if (request.formValue(QStringLiteral("type")) == QLatin1String("file_list"))
            return resumeListAnswer(request);
        return Answer::text("not found", 404);
    });
}

} // namespace sitesim

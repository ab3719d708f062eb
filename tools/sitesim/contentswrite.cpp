/*
 * Turns a posted form into a stored content and answers with the identifiers the state gave it.
 * The handler refuses a request without a logged-in user, then registerContent() checks the form
 * field by field and returns at the first problem. Only a form that passes reaches
 * SiteState::addContent(), so a refused one stores nothing.
 */
#include "tools/sitesim/answers.h"
#include "tools/sitesim/phpform.h"
#include "tools/sitesim/sitecontrolendpoints.h"
#include "tools/sitesim/sitestate.h"

#include <QDate>
#include <QJsonArray>

namespace sitesim {

namespace {

    Answer registerContent(SiteState &state, const QString &user, const PhpForm &form)
    {
        if (form.value(QStringLiteral("pg_mode")) != QLatin1String("write"))
            return errorAnswer(QStringLiteral("잘못된 요청입니다."));
        SiteContent content;
        content.user = user;
        // Trimmed before the check below, so a title of spaces alone counts as empty.
        content.title = form.value(QStringLiteral("title")).trimmed();
        content.mainCode = form.value(QStringLiteral("B_code"));
        content.subCode = form.value(QStringLiteral("M_code"));
        content.uploadEntries = form.values(QStringLiteral("duro_upload_list"));
        if (content.title.isEmpty())
            return errorAnswer(QStringLiteral("제목을 입력해 주세요."));
        if (content.mainCode.isEmpty() || content.subCode.isEmpty())
            return errorAnswer(QStringLiteral("분류를 선택해 주세요."));
        if (content.uploadEntries.isEmpty())
            return errorAnswer(QStringLiteral("업로드할 파일이 없습니다."));
        // Only the presence of "promptly" counts; its value is not read.
        content.state = form.has(QStringLiteral("promptly")) ? QStringLiteral("게시중")
                                                             : QStringLiteral("게시중지");
        // Thirty days from today, counted in calendar days: registered on 31 March, a content
        // expires on 30 April, written as the year followed by 0430.
        content.expireDate = QDate::currentDate().addDays(30).toString(QStringLiteral("yyyyMMdd"));

        QList<qint64> fileIndexes;
        // The answer takes idx and encKey from the returned copy, as they are not set on the
        // content built here; fileIndexes is handed in empty and read back after the call.
        const SiteContent stored = state.addContent(content, fileIndexes);
        QJsonArray indexes;
        for (const qint64 index : qAsConst(fileIndexes))
            indexes.append(index);
        // An empty "error" marks success, where errorAnswer() puts the word "error" in the same
        // field.
        return jsonAnswer(
            { { "error", "" }, { "msg", QStringLiteral("등록되었습니다.") }, { "idx", stored.idx },
                { "file_idx", indexes }, { "enc_key", stored.encKey }, { "userid", user } });
    }

} // namespace

// "/module/contents_write.php": registers a content of the logged-in seller
// and answers one file index per upload entry and the upload key.
void installContentsWriteEndpoint(Server &server, const std::shared_ptr<SiteState> &state)
{
    server.handle("/module/contents_write.php", [state](const Request &request) {
        const QString user = state->userOf(request);
        if (user.isEmpty())
            return errorAnswer(QStringLiteral("로그인 후 이용해 주세요."));
        return registerContent(*state, user, PhpForm(request.body));
    });
}

} // namespace sitesim

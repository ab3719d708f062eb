/*
 * Answers one path by the "type" field of the posted form. The handler shares the SiteState with
 * the function that installs it, parses the form for each request, and finds out who is logged in
 * before it calls contentList() or bumpUp(), which hand that user on to the state. Lists and
 * unknown types are answered in JSON, bumps in EUC-KR text.
 */
#include "tools/sitesim/answers.h"
#include "tools/sitesim/phpform.h"
#include "tools/sitesim/resumelist.h"
#include "tools/sitesim/sitecontrolendpoints.h"
#include "tools/sitesim/sitestate.h"

#include <QJsonArray>

namespace sitesim {

namespace {

    QJsonObject listed(const SiteContent &content)
    {
        return { { "idx", content.idx }, { "title", content.title }, { "state", content.state },
            { "code_cate2", content.subCode }, { "d_cnt", content.downloads },
            { "expiredate", content.expireDate } };
    }

    Answer contentList(const SiteState &state, const QString &user, const PhpForm &form)
    {
        const QString cate1 = form.value(QStringLiteral("cate1"));
        const QString search = form.value(QStringLiteral("search"));
        // A missing or non-numeric limit becomes 0, which the test below takes as no limit; with
        // limit 2 and five matches, the first two are listed.
        const int limit = form.value(QStringLiteral("limit")).toInt();
        QJsonArray list;
        for (const SiteContent &content : state.contentsOf(user)) {
            // An empty cate1 lets every category through, and an empty search is contained in
            // every title. The search is case-sensitive.
            if ((cate1.isEmpty() || content.mainCode == cate1) && content.title.contains(search)
                && (limit <= 0 || list.size() < limit))
                list.append(listed(content));
        }
        return jsonAnswer({ { "list", list } });
    }

    Answer bumpUp(SiteState &state, const QString &user, const PhpForm &form)
    {
        const QStringList indexes = form.values(QStringLiteral("idx[]"));
        // Starts false for a form without indexes, which would otherwise skip the loop and be
        // answered "true".
        bool all = !indexes.isEmpty();
        // The call stands left of &&, so later indexes are still tried after a failure: if the
        // second of three fails, the third is bumped too, yet the answer is the refusal.
        for (const QString &idx : indexes)
            all = state.bumpUp(user, idx) && all;
        return eucKrAnswer(
            all ? QStringLiteral("true") : QStringLiteral("끌어올릴 자료를 찾을 수 없습니다."));
    }

} // namespace

// "/module/tab8_1.php": the seller's content list ("type=list"), bumping up
// ("type=up", answered in EUC-KR) and the upload entries of a content
// ("type=file_list").
void installContentListEndpoint(Server &server, const std::shared_ptr<SiteState> &state)
{
    server.handle("/module/tab8_1.php", [state](const Request &request) {
        const PhpForm form(request.body);
        const QString type = form.value(QStringLiteral("type"));
        // Handled before the user is looked up, so this type is not refused here for want of a
        // login.
        if (type == QLatin1String("file_list"))
            return resumeListAnswer(*state, form);
        const QString user = state->userOf(request);
        const QString loginFirst = QStringLiteral("로그인 후 이용해 주세요.");
        if (type == QLatin1String("list"))
            return user.isEmpty() ? errorAnswer(loginFirst) : contentList(*state, user, form);
        if (type == QLatin1String("up"))
            return user.isEmpty() ? eucKrAnswer(loginFirst) : bumpUp(*state, user, form);
        return errorAnswer(QStringLiteral("잘못된 요청입니다."));
    });
}

} // namespace sitesim

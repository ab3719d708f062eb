/*
 * Answers login posts with JSON: "code" is "1" with a nickname on success and "0" with a message
 * otherwise. The handler reads the form, lets the shared SiteState decide, and passes the session
 * on as a cookie.
 */
#include "tools/sitesim/answers.h"
#include "tools/sitesim/phpform.h"
#include "tools/sitesim/sitecontrolendpoints.h"
#include "tools/sitesim/sitestate.h"

namespace sitesim {

// "/module/member.php": the login. An accepted login sets the session cookie.
void installMemberEndpoint(Server &server, const std::shared_ptr<SiteState> &state)
{
    server.handle("/module/member.php", [state](const Request &request) {
        const PhpForm form(request.body);
        if (form.value(QStringLiteral("type")) != QLatin1String("login"))
            return jsonAnswer({ { "code", "0" }, { "msg", QStringLiteral("잘못된 요청입니다.") } });
        QString nickname;
        const QString session = state->logIn(form.value(QStringLiteral("userid")),
            form.value(QStringLiteral("unity")), form.value(QStringLiteral("userpw")), nickname);
        // An empty session means a refused login; one message covers a wrong id and a wrong
        // password.
        if (session.isEmpty())
            return jsonAnswer({ { "code", "0" },
                { "msg", QStringLiteral("아이디 또는 비밀번호를 확인해 주세요.") } });
        Answer answer = jsonAnswer({ { "code", "1" }, { "nickname", nickname }, { "msg", "" } });
        // "path=/" makes the client send the cookie to the other modules too.
        answer.headers.append({ "Set-Cookie",
            SiteState::sessionCookie + '=' + session.toLatin1() + "; path=/; HttpOnly" });
        return answer;
    });
}

} // namespace sitesim

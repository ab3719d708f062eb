/*
 * Builds the replies shared by the endpoints: compact JSON, text encoded as EUC-KR, and refusals,
 * which go through jsonAnswer() like other JSON objects.
 */
#include "tools/sitesim/answers.h"

#include <QJsonDocument>
#include <QTextCodec>

namespace sitesim {

Answer jsonAnswer(const QJsonObject &object)
{
    return Answer::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Answer eucKrAnswer(const QString &text)
{
    Answer answer = Answer::text(QTextCodec::codecForName("EUC-KR")->fromUnicode(text));
    // Set by hand so the declared charset matches the bytes encoded above.
    answer.contentType = "text/html; charset=EUC-KR";
    return answer;
}

Answer errorAnswer(const QString &message)
{
    return jsonAnswer({ { QStringLiteral("error"), QStringLiteral("error") },
        { QStringLiteral("msg"), message } });
}

} // namespace sitesim

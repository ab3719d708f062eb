/*
 * Handles one URL: its host names the action, its query holds the parameters, and the result is a
 * message for the user, empty when there is nothing to tell. handleUrl() logs the URL with the
 * credential masked and passes "resume" on to resumeUpload(). That checks the parameters, sets up
 * the upload engine, fetches the list of files from the site and hands it to the engine. A check
 * or step that fails before the hand-over ends the work with its own message.
 */
#include "handler/urlaction.h"

#include "data/siteconfig.h"
#include "handler/handlerlog.h"
#include "site/syncrequest.h"
#include "site/uploadenginehost.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

const QString credentialKey = QStringLiteral("userpw");
// Of fixed length, so the log tells nothing about the credential.
const QString credentialMask = QStringLiteral("********");

// Percent escapes become plain characters, while "+" stays as it is. A missing key reads as an
// empty string, so callers treat missing and empty alike.
QString queryValue(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Every "userpw" item is masked, not only the one that is read, and so is
// a password written into the URL's authority.
QUrlQuery maskedQuery(const QUrlQuery &query)
{
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto &item : items) {
        // The name is decoded for the comparison, so user%70w is masked too. An empty value stays
        // empty, which shows in the log that none was given. user=a&userpw=b becomes
        // user=a&userpw=********.
        if (QUrl::fromPercentEncoding(item.first.toUtf8()) == credentialKey
            && !item.second.isEmpty())
            item.second = credentialMask;
    }
    QUrlQuery masked;
    masked.setQueryItems(items);
    return masked;
}

QUrl maskedUrl(QUrl url, const QUrlQuery &masked)
{
    if (url.hasQuery())
        url.setQuery(masked);
    if (!url.password().isEmpty())
        url.setPassword(credentialMask);
    return url;
}

void logUrl(const QUrl &url, const QString &action, const QUrlQuery &query)
{
    const QUrlQuery masked = maskedQuery(query);
    qCInfo(lcHandler).noquote() << "[hovlink] URL 수신 :" << maskedUrl(url, masked).toString();
    qCInfo(lcHandler).noquote() << "  action :" << action;
    qCInfo(lcHandler).noquote() << "  query  :" << masked.toString();
}

// A decoded value as a form value of its own: "%" and "+" would otherwise be
// read again by the form encoding.
QString formValue(const QString &value)
{
    // For example, "a+b%" becomes "a%2Bb%25".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The engine's note when it could not hand the job on at once, or "".
QString handToEngine(
    UploadEngineHost &engine, const QStringList &entries, const QString &user, const QString &key)
{
    // A job goes over in this order: the init call, one call per entry, then the end call, which
    // alone carries the user and the key.
    engine.dynamicCall("UpLoadInit()");
    for (const QString &entry : entries)
        engine.dynamicCall("UpLoadInfo(const QString&)", { entry });
    return engine.dynamicCall("UpLoadEnd(const QString&, const QString&)", { user, key })
        .toString();
}

} // namespace

QString handleUrl(const QUrl &url)
{
    const QUrlQuery query(url);
    const QString action = url.host(QUrl::FullyDecoded);
    logUrl(url, action, query);
    if (action.compare(QLatin1String("resume"), Qt::CaseInsensitive) == 0)
        return resumeUpload(query);
    qCWarning(lcHandler).noquote() << "지원하지 않는 action :" << action;
    return QStringLiteral("처리할 수 없는 주소입니다 (%1).").arg(action);
}

QString resumeUpload(const QUrlQuery &query)
{
    const QString user = queryValue(query, QStringLiteral("user"));
    const QString key = queryValue(query, credentialKey);
    const QString item = queryValue(query, QStringLiteral("item"));
    qCInfo(lcHandler).noquote() << "[resume] user :" << user << ", item :" << item;
    if (user.isEmpty() || key.isEmpty()) {
        qCWarning(lcHandler).noquote() << "[resume] user/userpw 파라미터가 필요합니다.";
        return QStringLiteral("업로드를 이어서 하지 못했습니다: 주소에 사용자 정보가 없습니다.");
    }

    // hovlink never logs in, so its manager carries no cookies.
    auto engine = std::make_unique<UploadEngineHost>();
    // Done before the request, so a missing client is reported without asking the site.
    if (!engine->setControl(paxendoUploadEngineClassId())) {
        qCWarning(lcHandler).noquote() << "[resume] 컨트롤 초기화 실패 (업로드 클라이언트 미설치?)";
        return QStringLiteral(
            "업로드를 이어서 하지 못했습니다: 업로드 클라이언트가 설치되지 않았습니다.");
    }
    QNetworkAccessManager manager;
    QString failure;
    const QStringList entries = fetchResumeItems(&manager, item, &failure);
    if (entries.isEmpty()) {
        qCWarning(lcHandler).noquote()
            << "[resume] 업로드 대상 목록 조회 실패 또는 빈 목록 :" << item;
        // Both values go into one arg() call, so a "%2" inside item is not taken for the second
        // placeholder.
        return QStringLiteral("업로드를 이어서 하지 못했습니다 (컨텐츠 %1): %2").arg(item, failure);
    }
    const QString note = handToEngine(*engine, entries, user, key);
    // The engine is released before the entries are logged.
    engine.reset();
    qCInfo(lcHandler).noquote() << "[resume] 업로드 재개 대상 item 목록 :"
                                << QLatin1Char('(') + entries.join(QLatin1String(", "))
            + QLatin1Char(')');
    return note;
}

QStringList fetchResumeItems(QNetworkAccessManager *manager, const QString &item, QString *failure)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("idx"), formValue(item));
    form.addQueryItem(QStringLiteral("type"), QStringLiteral("file_list"));
    const QJsonObject answer = syncPostFormJson(manager,
        SiteConfig::current().url(SiteConfig::Host::Resume, QStringLiteral("/module/tab8_1.php")),
        form);
    const QJsonArray list = answer.value(QLatin1String("list")).toArray();
    // failure may be null. An answer without members counts as none received; one with members but
    // no usable list means there is nothing left to upload.
    if (failure && list.isEmpty())
        *failure = answer.isEmpty() ? QStringLiteral(
                       "사이트에서 파일 목록을 받지 못했습니다. 네트워크 상태를 확인해 주세요.")
                                    : QStringLiteral("사이트에 이어서 올릴 파일이 없습니다.");
    QStringList entries;
    entries.reserve(list.size());
    // An element that is not a string becomes an empty entry, so the result is empty only when the
    // list is, which is also when failure is set.
    for (const QJsonValue &entry : list)
        entries.append(entry.toString());
    return entries;
}

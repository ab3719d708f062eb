#include "site/paxendosite.h"

#include "data/contentdata.h"
#include "data/siteconfig.h"
#include "net/httpform.h"
#include "site/filefingerprint.h"
#include "site/htmltext.h"
#include "site/sitelog.h"
#include "site/syncrequest.h"
#include "site/uploadenginehost.h"

#include <algorithm>
#include <cmath>

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <memory>

namespace {

using Host = SiteConfig::Host;

QUrl siteAddress(Host role, const char *path)
{
    return SiteConfig::current().url(role, QLatin1String(path));
}

// A value the site must read back exactly. The form rendering leaves "+" and
// "%xx" in values as they are, which the site would turn into a space and a
// byte; escaping every byte but the unreserved ones keeps the text intact.
void addExact(QUrlQuery &form, const QString &key, const QString &value)
{
    form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

// The letter after "@" in a partner site's id, and the site's "unity" code.
const char *const siteCodes[][2] = {
    { "j", "@J" },
    { "w", "@W" },
    { "b", "@B" },
    { "t", "@T" },
    { "o", "@O" },
    { "f", "@F" },
    { "h", "@H" },
    { "z", "@Z" },
    { "v", "@V" },
    { "n", "@N" },
    { "m", "@M" },
    { "c", "@C" },
};

QString unityOf(const QString &letter)
{
    for (const auto &code : siteCodes) {
        if (letter.compare(QLatin1String(code[0]), Qt::CaseInsensitive) == 0)
            return QLatin1String(code[1]);
    }
    return QString();
}

void addFixedLoginFields(QUrlQuery &form)
{
    const char *const fields[][2] = {
        { "os_name", "Windows" },
        { "os_ver", "10" },
        { "bw_name", "IE" },
        { "bw_ver", "11.0" },
        { "device_model", "" },
        { "device_vendor", "" },
        { "type", "login" },
        { "userid_save", "1" },
        { "ctype", "su" },
    };
    for (const auto &field : fields)
        form.addQueryItem(QLatin1String(field[0]), QLatin1String(field[1]));
}

// Spaces become commas in the entry itself and doubled commas collapse in
// three passes (so very long runs keep a double comma, as the site has always
// received them); the result is sent simplified.
QString normaliseKeywords(CONTENT_DATA &content)
{
    if (content.keywords.isEmpty())
        return QString();
    content.keywords.replace(QLatin1Char(' '), QLatin1Char(','));
    for (int pass = 0; pass < 3; ++pass)
        content.keywords.replace(QLatin1String(",,"), QLatin1String(","));
    return content.keywords.simplified();
}

QString withBackslashes(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString uploadBaseFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? path : info.absolutePath();
}

// The engine takes indexes as decimal text; anything but an integral number
// (a string, 3.7, one too large to be exact) is "0".
QString fileIndexText(const QJsonValue &value)
{
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    const double number = value.toDouble();
    if (!value.isDouble() || number >= exactLimit || number <= -exactLimit
        || number != std::trunc(number))
        return QStringLiteral("0");
    return QString::number(qint64(number));
}

// The site's own names for the picture types it accepts.
QByteArray pictureType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "images/jpg";
    if (suffix == QLatin1String("png"))
        return "images/png";
    if (suffix == QLatin1String("gif"))
        return "images/gif";
    return QByteArray();
}

// The picture host answers "address^name^AxBxWIDTHxHEIGHT", possibly inside
// HTML; anything else is a failure.
QString imageTag(const QString &answer)
{
    const QStringList pieces = htmlText(answer).remove(QLatin1String("||")).split(QLatin1Char('^'));
    if (pieces.size() > 2) {
        const QStringList values = pieces.at(2).split(QLatin1Char('x'));
        if (values.size() > 3)
            return QStringLiteral("<img width=\"%1\" height=\"%2\" src=\"%3\">")
                .arg(values.at(2).toHtmlEscaped(), values.at(3).toHtmlEscaped(),
                    pieces.at(0).toHtmlEscaped());
    }
    qCInfo(lcSite).noquote() << QStringLiteral("Paxendo 이미지 업로드 실패 MSG: ") + answer;
    return QString();
}

// Stopped first: "게시중지" also contains "게시중".
int contentStateCode(const QString &state)
{
    if (state.contains(QStringLiteral("중지")))
        return 3;
    if (state.contains(QStringLiteral("게시중")))
        return 2;
    if (state.contains(QStringLiteral("등록중")) || state.contains(QStringLiteral("심사중"))
        || state.contains(QStringLiteral("게시요청")))
        return 1;
    return 0;
}

} // namespace

PaxendoSite::PaxendoSite(QNetworkAccessManager *manager, UploadEngineHost *engine)
    : m_manager(manager)
    , m_engine(engine)
{
}

bool PaxendoSite::login(
    const QString &userid, const QString &password, QString &nickname, QString &message)
{
    QUrlQuery form;
    addFixedLoginFields(form);
    if (!userid.contains(QLatin1Char('@'))) {
        form.addQueryItem(QStringLiteral("unity"), QString());
        addExact(form, QStringLiteral("userid"), userid);
    } else {
        const QStringList parts = userid.split(QLatin1Char('@'));
        addExact(form, QStringLiteral("userid"), parts.at(0));
        qCDebug(lcSite) << "login site code" << parts.at(1);
        const QString unity = unityOf(parts.at(1));
        if (unity.isEmpty())
            return false;
        form.addQueryItem(QStringLiteral("unity"), unity);
    }
    addExact(form, QStringLiteral("userpw"), password);

    const QJsonObject answer
        = syncPostFormJson(m_manager, siteAddress(Host::Web, "/module/member.php"), form);
    if (answer.value(QLatin1String("code")).toString().contains(QLatin1Char('1'))) {
        nickname = answer.value(QLatin1String("nickname")).toString().simplified();
        return true;
    }
    message = answer.value(QLatin1String("msg")).toString();
    return false;
}

bool PaxendoSite::registerContent(CONTENT_DATA &content, QStringList &uploadList, QString &message)
{
    uploadList.clear();
    QUrlQuery form;
    if (!content.isPrivate)
        form.addQueryItem(QStringLiteral("promptly"), QStringLiteral("on"));
    form.addQueryItem(QStringLiteral("pg_mode"), QStringLiteral("write"));
    addExact(form, QStringLiteral("rel_keyword"), normaliseKeywords(content));
    if (content.hasPoster) {
        addExact(form, QStringLiteral("rel_poster"), content.relPoster);
        form.addQueryItem(QStringLiteral("relate_idx"), content.relateIdx);
    }
    form.addQueryItem(QStringLiteral("reqbbs"), QString());
    form.addQueryItem(QStringLiteral("B_code"), content.mainCateCode);
    form.addQueryItem(QStringLiteral("M_code"), content.subCateCode);
    addExact(form, QStringLiteral("title"), content.title);
    if (content.mainCateName.contains(QStringLiteral("성인")) || content.isAdult)
        form.addQueryItem(QStringLiteral("adult_chk"), QStringLiteral("Y"));
    const bool bold = content.titleBold && checkItemBold();
    form.addQueryItem(QStringLiteral("item_bold"), bold ? QStringLiteral("bold") : QString());
    const bool colour = !content.titleColor.isEmpty() && checkItemColor();
    addExact(form, QStringLiteral("item_color"), colour ? content.titleColor : QString());
    addExact(form, QStringLiteral("contents"), content.description);
    addFileFields(form, content, uploadList);
    for (const QString &entry : qAsConst(uploadList))
        addExact(form, QStringLiteral("duro_upload_list"), entry);
    addExact(form, QStringLiteral("duro_files"), uploadList.join(QLatin1String("<>")));

    const QJsonObject answer
        = syncPostFormJson(m_manager, siteAddress(Host::Web, "/module/contents_write.php"), form);
    const QString error = answer.value(QLatin1String("error")).toString(QStringLiteral("error"));
    if (error.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0) {
        message = registrationRefusal(answer);
        return false;
    }
    message = startUpload(answer);
    return true;
}

// No answer (the site down, the connection lost, a time-out) or one that is
// not the site's JSON is a transport failure; a refusal without a text of
// its own still says that the site did not take the entry.
QString PaxendoSite::registrationRefusal(const QJsonObject &answer)
{
    if (answer.isEmpty())
        return QStringLiteral("네트워크 통신에 실패 하였습니다.");
    const QString message = answer.value(QLatin1String("msg")).toString().trimmed();
    return message.isEmpty() ? QStringLiteral("사이트가 컨텐츠 등록을 받지 않았습니다.") : message;
}

// One "file_ext[n]" per record that is still a readable file, numbered
// without gaps, and one upload entry per record, readable or not. The
// fingerprints are worked out first, on worker threads, so large entries keep
// the window painting.
void PaxendoSite::addFileFields(
    QUrlQuery &form, const CONTENT_DATA &content, QStringList &uploadList)
{
    QList<QFileInfo> infos;
    QList<qint64> scannedSizes;
    QStringList paths;
    for (int i = 0; i < content.files.size(); ++i) {
        infos.append(QFileInfo(content.files.path(i)));
        scannedSizes.append(content.files.fileSize(i));
        paths.append(infos.last().absoluteFilePath());
    }
    const QStringList fingerprints = fileFingerprints(paths);

    const QString base = uploadBaseFolder(content.path);
    int number = 1;
    for (int i = 0; i < infos.size(); ++i) {
        if (infos.at(i).isFile() && !fingerprints.at(i).isEmpty())
            addExact(form, QStringLiteral("file_ext[%1]").arg(number++), infos.at(i).suffix());
        uploadList.append(uploadEntry(base, infos.at(i), fingerprints.at(i), scannedSizes.at(i)));
    }
}

// A file that cannot be read (gone, a folder, no permission) keeps its entry
// with no fingerprint, so the site knows it will not arrive; its size is the
// one the scan found, so whoever lists it shows the file as the seller knew it.
QString PaxendoSite::uploadEntry(const QString &basePath, const QFileInfo &fileInfo,
    const QString &fingerprint, qint64 scannedSize)
{
    const qint64 size = fingerprint.isEmpty() ? std::max<qint64>(0, scannedSize) : fileInfo.size();
    return QStringLiteral("%1||%2||%3||%4")
        .arg(withBackslashes(basePath), QString::number(size),
            withBackslashes(fileInfo.absoluteFilePath()), fingerprint);
}

// An engine that answers nothing (the site's own engine) has nothing to say.
QString PaxendoSite::startUpload(const QJsonObject &answer)
{
    UploadEngineHost *engine = m_engine;
    engine->dynamicCall("UpLoadInit()");
    const QJsonArray indexes = answer.value(QLatin1String("file_idx")).toArray();
    for (const QJsonValue &index : indexes)
        engine->dynamicCall("UpLoadInfo(const QString&)", { fileIndexText(index) });
    return engine
        ->dynamicCall("UpLoadEnd(const QString&, const QString&)",
            { answer.value(QLatin1String("userid")).toString(),
                answer.value(QLatin1String("enc_key")).toString() })
        .toString();
}

bool PaxendoSite::checkItem(const QString &body)
{
    return syncPostText(m_manager, siteAddress(Host::Web, "/module/item_check.php"), body)
        .contains(QLatin1String("true"));
}

bool PaxendoSite::checkItemBold()
{
    return checkItem(QStringLiteral("item=bold"));
}

bool PaxendoSite::checkItemColor()
{
    return checkItem(QStringLiteral("item=color"));
}

QString PaxendoSite::uploadImage(const QString &path)
{
    // A picture that cannot be read is not sent: the site would get no file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSite) << "picture upload: cannot read" << path << file.errorString();
        return QString();
    }
    file.close();
    HttpForm form;
    form.addField("image_type", pictureType(path));
    form.addField("act", "ok");
    // The site expects the picture's whole path, with backslashes.
    form.addFileFromPath("AttachFile", withBackslashes(path), path, "application/octet-stream");
    return imageTag(syncPostMultipart(
        m_manager, siteAddress(Host::Image, "/editor/insert_imageNew.php"), form, QString(), true));
}

bool PaxendoSite::queryContentList(
    const QString &cate1, const QString &search, int limit, const ContentListCallback &callback)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("type"), QStringLiteral("list"));
    form.addQueryItem(QStringLiteral("tab2"), QStringLiteral("1"));
    form.addQueryItem(QStringLiteral("tab"), QStringLiteral("8"));
    addExact(form, QStringLiteral("search"), search);
    form.addQueryItem(QStringLiteral("orderby_type"), QStringLiteral("desc"));
    form.addQueryItem(QStringLiteral("orderby"), QStringLiteral("pos"));
    form.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    form.addQueryItem(QStringLiteral("cate2"), QString());
    form.addQueryItem(QStringLiteral("cate1"), cate1);
    form.addQueryItem(QStringLiteral("block_list"), QString());

    const QJsonObject answer
        = syncPostFormJson(m_manager, siteAddress(Host::Www, "/module/tab8_1.php"), form);
    const QJsonArray list = answer.value(QLatin1String("list")).toArray();
    if (answer.isEmpty() || list.isEmpty())
        return false;
    for (const QJsonValue &element : list) {
        const QJsonObject content = element.toObject();
        const auto text
            = [&content](const char *key) { return content.value(QLatin1String(key)).toString(); };
        callback(text("idx"), contentStateCode(text("state")), text("title"), text("code_cate2"),
            text("d_cnt").toInt(), text("expiredate").toInt());
    }
    return true;
}

bool PaxendoSite::bumpUpContent(const QString &idx, QString &message)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("type"), QStringLiteral("up"));
    form.addQueryItem(QStringLiteral("cate1"), QString());
    form.addQueryItem(QStringLiteral("cate2"), QString());
    form.addQueryItem(QStringLiteral("limit"), QStringLiteral("7"));
    form.addQueryItem(QStringLiteral("orderby"), QStringLiteral("pos"));
    form.addQueryItem(QStringLiteral("orderby_type"), QStringLiteral("desc"));
    form.addQueryItem(QStringLiteral("idx[]"), idx);

    const QString answer
        = syncPostFormEucKr(m_manager, siteAddress(Host::Www, "/module/tab8_1.php"), form);
    if (answer.contains(QLatin1String("true"), Qt::CaseInsensitive)) {
        message = QStringLiteral("처리 완료");
        return true;
    }
    message = answer;
    return false;
}

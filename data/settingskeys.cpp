/*
 * Defines the shared settings keys with their fallbacks, and the helpers for values that need more
 * than a plain read. A fallback is a function that runs at each read, even when the key is
 * present. initSettingsStore() has to run before a key is read or written without a store, because
 * such calls open a default-constructed QSettings, which takes its names from the application
 * object. The two password helpers mirror each other and take their key from
 * SiteConfig::current().
 */
#include "data/settingskeys.h"

#include "data/siteconfig.h"
#include "data/textcipher.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

QString downloadFolder()
{
    // value(0) gives an empty string when the platform names no download location, where first()
    // would need a non-empty list.
    return QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
}

} // namespace

namespace SettingsKeys {

// clang-format off
const SettingKey<int>     siteSelect           { "site_select",          [] { return 0; } };
// A const at namespace scope is internal to its file by default; the extern declarations in the
// included header are what make these keys visible elsewhere.
const SettingKey<QString> userId               { "user_id",              [] { return QString(); } };
const SettingKey<QString> userPw               { "user_pw",              [] { return QString(); } };
const SettingKey<bool>    autoLogin            { "auto_login",           [] { return false; } };
const SettingKey<bool>    userIdMemorys        { "user_id_memorys",      [] { return false; } };

const SettingKey<QString> beta                 { "beta",                 [] { return QStringLiteral("N"); } };
const SettingKey<int>     updateVersion        { "update_version",       [] { return 0; } };

const SettingKey<QString> defaultDirectory     { "default_directory",    downloadFolder };
const SettingKey<QString> mainCate             { "main_cate",            [] { return QString(); } };
// Shares its stored name with mainCate, so a value written through either is read by both. A
// stored empty string counts as present and is read as empty, without this fallback.
const SettingKey<QString> mainCateOfNewEntry   { "main_cate",            [] { return QStringLiteral("영화"); } };
const SettingKey<QString> subCate              { "sub_cate",             [] { return QString(); } };
const SettingKey<QString> subCateOfNewEntry    { "sub_cate",             [] { return QStringLiteral("최신/미개봉"); } };
const SettingKey<int>     titleColor           { "title_color",          [] { return 0; } };
const SettingKey<bool>    titleBold            { "title_bold",           [] { return false; } };
const SettingKey<bool>    isAdult              { "is_adult",             [] { return false; } };
const SettingKey<QString> titleHeader          { "title_header",         [] { return QString(); } };
const SettingKey<QString> titleFooter          { "title_footer",         [] { return QString(); } };
const SettingKey<bool>    snapCheck            { "snap_check",           [] { return false; } };
const SettingKey<int>     snapPreCount         { "snap_pre_count",       [] { return 3; } };
const SettingKey<bool>    contentHeaderCheck   { "content_header_check", [] { return false; } };
const SettingKey<bool>    contentFooterCheck   { "content_footer_check", [] { return false; } };
const SettingKey<QString> contentHeader        { "content_header",       [] { return QString(); } };
const SettingKey<QString> contentFooter        { "content_footer",       [] { return QString(); } };

// Stored apart from snapPreCount: both fall back to 3, but writing one leaves the other as it was.
const SettingKey<int>     snapCount            { "snap_count",           [] { return 3; } };
const SettingKey<QString> imagePath            { "image_path",           downloadFolder };
const SettingKey<int>     snapNumber           { "snap_number",          [] { return 0; } };

const SettingKey<int>     uploadParallelFiles  { "upload_parallel_files", [] { return 2; } };
const SettingKey<int>     uploadBandwidthKiB   { "upload_bandwidth_kib", [] { return 0; } };
const SettingKey<QByteArray> agentWindowGeometry { "agent_window_geometry", [] { return QByteArray(); } };
// clang-format on

} // namespace SettingsKeys

void initSettingsStore()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Paxendo"));
    QCoreApplication::setApplicationName(QStringLiteral("zezar_ivoduv"));
    // Affects only QSettings objects constructed after this call.
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}

bool isBetaChannel()
{
    // "Y" and "y" match; the fallback "N" and any other text do not.
    return SettingsKeys::beta.read().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

QString rememberedPassword()
{
    const QString stored = SettingsKeys::userPw.read();
    // An absent or empty value means there is no password, so this returns before a cipher is
    // made.
    if (stored.isEmpty())
        return QString();
    return TextCipher(SiteConfig::current().cipherKey()).decryptText(stored);
}

void storeRememberedPassword(const QString &password)
{
    // Replaces the earlier password. A later change of the configured key makes this text
    // unreadable to rememberedPassword() until a password is stored again.
    SettingsKeys::userPw.write(TextCipher(SiteConfig::current().cipherKey()).encryptText(password));
}

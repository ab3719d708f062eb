#include "data/siteconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>

#include <iterator>

namespace {

struct HostKey {
    const char *key;
    const char *defaultBase;
};

// Indexed by SiteConfig::Host.
const HostKey hostKeys[] = {
    { "hosts/web", "https://www.paxendo.com" },
    { "hosts/web_page", "http://www.paxendo.com" },
    { "hosts/www", "https://www.paxendo.com" },
    { "hosts/image", "https://img.paxendo.com" },
    { "hosts/download", "http://down.paxendo.com" },
    { "hosts/resume", "https://stage.paxendo.com" },
    { "hosts/upload", "https://upload.paxendo.com/files" },
};

// The cipher key of the remembered password: the same value must be used by
// every build that reads passwords stored by an earlier one.
constexpr quint64 defaultCipherKey = Q_UINT64_C(0x0c2ad4a4acb9f023);

QMutex configMutex;
SiteConfig *configInstance = nullptr;

// A relative path in the file is taken relative to the file's own folder.
QString resolvedPath(const QSettings &file, const QString &key)
{
    const QString value = file.value(key).toString();
    if (value.isEmpty())
        return QString();
    return QFileInfo(QFileInfo(file.fileName()).absolutePath(), value).absoluteFilePath();
}

} // namespace

QString SiteConfig::filePath()
{
    const QString fromEnvironment = qEnvironmentVariable("PAXENDO_SITE_CONF");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("site.conf"));
}

SiteConfig SiteConfig::load(const QString &path)
{
    SiteConfig config;
    QSettings file(path, QSettings::IniFormat);
    static_assert(std::size(hostKeys) == hostCount, "one key per host role");
    for (int i = 0; i < hostCount; ++i) {
        QString base
            = file.value(QLatin1String(hostKeys[i].key), QLatin1String(hostKeys[i].defaultBase))
                  .toString();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        config.m_bases[i] = base;
    }
    bool ok = false;
    const int timeout = file.value(QStringLiteral("network/timeout_ms")).toInt(&ok);
    if (ok && timeout > 0)
        config.m_transferTimeoutMs = timeout;
    const int deadline = file.value(QStringLiteral("network/deadline_ms")).toInt(&ok);
    if (ok && deadline > 0)
        config.m_exchangeDeadlineMs = deadline;
    const qint64 maxAnswer = file.value(QStringLiteral("network/max_answer_bytes")).toLongLong(&ok);
    if (ok && maxAnswer > 0)
        config.m_maxAnswerBytes = maxAnswer;
    const quint64 key
        = file.value(QStringLiteral("security/cipher_key")).toString().toULongLong(&ok, 0);
    config.m_cipherKey = ok ? key : defaultCipherKey;
    config.m_caCertificateFile = resolvedPath(file, QStringLiteral("network/ca_certificate"));
    config.m_publisherKeyFile = resolvedPath(file, QStringLiteral("security/publisher_key"));
    config.m_engineFolder = resolvedPath(file, QStringLiteral("engine/folder"));
    config.m_selfUpdate
        = file.value(QStringLiteral("update/self_update"), PAXENDO_SELF_UPDATE != 0).toBool();
    return config;
}

const SiteConfig &SiteConfig::current()
{
    QMutexLocker lock(&configMutex);
    if (!configInstance)
        configInstance = new SiteConfig(load(filePath()));
    return *configInstance;
}

void SiteConfig::reload()
{
    QMutexLocker lock(&configMutex);
    SiteConfig fresh = load(filePath());
    if (configInstance)
        *configInstance = fresh;
    else
        configInstance = new SiteConfig(fresh);
}

QString SiteConfig::base(Host role) const
{
    return m_bases[static_cast<int>(role)];
}

QUrl SiteConfig::url(Host role, const QString &path) const
{
    return QUrl(base(role) + path);
}

#include "data/siteconfig.h"

#include "data/datalog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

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

// A configuration larger than this is not read: it is no configuration.
constexpr qint64 maxFileBytes = 1024 * 1024;

// The values of an INI file as written, by "section/key". QSettings would
// read "a,b" as a list, whose text is empty: an address with a comma would
// silently name no host. A value ends at a ";" (a comment) unless it is in
// double quotes; the quotes are not part of it.
QHash<QString, QString> readValues(const QString &path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    if (file.size() > maxFileBytes) {
        qCWarning(lcData).noquote()
            << "site.conf is larger than" << maxFileBytes << "bytes; it is not read:" << path;
        return values;
    }
    QString section;
    int number = 0;
    for (const QByteArray &bytes : file.readAll().split('\n')) {
        ++number;
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))
            || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            qCWarning(lcData).noquote()
                << "site.conf line" << number << "is not \"key=value\"; left out:" << path;
            continue;
        }
        QString value = line.mid(equals + 1).trimmed();
        if (value.startsWith(QLatin1Char('"'))) {
            const int close = value.indexOf(QLatin1Char('"'), 1);
            value = close > 0 ? value.mid(1, close - 1) : value.mid(1);
        } else {
            value = value.section(QLatin1Char(';'), 0, 0).trimmed();
        }
        const QString key = line.left(equals).trimmed();
        values.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, value);
    }
    return values;
}

// A relative path in the file is taken relative to the file's own folder.
QString resolvedPath(const QHash<QString, QString> &values, const QString &file, const QString &key)
{
    const QString value = values.value(key);
    if (value.isEmpty())
        return QString();
    return QFileInfo(QFileInfo(file).absolutePath(), value).absoluteFilePath();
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
    const QHash<QString, QString> file = readValues(path);
    static_assert(std::size(hostKeys) == hostCount, "one key per host role");
    for (int i = 0; i < hostCount; ++i) {
        QString base
            = file.value(QLatin1String(hostKeys[i].key), QLatin1String(hostKeys[i].defaultBase));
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
    const quint64 key = file.value(QStringLiteral("security/cipher_key")).toULongLong(&ok, 0);
    config.m_cipherKey = ok ? key : defaultCipherKey;
    config.m_caCertificateFile = resolvedPath(file, path, QStringLiteral("network/ca_certificate"));
    config.m_publisherKeyFile = resolvedPath(file, path, QStringLiteral("security/publisher_key"));
    config.m_engineFolder = resolvedPath(file, path, QStringLiteral("engine/folder"));
    // Unset: the build's default; an explicit no turns it off, any other value on.
    const QString selfUpdate = file.value(QStringLiteral("update/self_update")).trimmed().toLower();
    config.m_selfUpdate = selfUpdate.isEmpty()
        ? PAXENDO_SELF_UPDATE != 0
        : !QStringList { QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("no"),
              QStringLiteral("off") }
               .contains(selfUpdate);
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

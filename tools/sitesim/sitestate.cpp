/*
 * Keeps the simulated site's accounts, sessions and contents in memory, behind one mutex that the
 * public methods take themselves. A log-in stores a random session id, and userOf turns the cookie
 * of a later request back into the user that the content methods expect. Added contents draw their
 * numbers from counters, and the list order comes from a position that a bump-up renews.
 */
#include "tools/sitesim/sitestate.h"

#include "tools/sitesim/sitesim.h"

#include <QRandomGenerator>

#include <algorithm>

namespace sitesim {

const QByteArray SiteState::sessionCookie = "PAXSESS";

namespace {

    QString randomHex(int bytes)
    {
        QByteArray raw(bytes, Qt::Uninitialized);
        for (char &c : raw)
            c = char(QRandomGenerator::system()->bounded(256));
        return QString::fromLatin1(raw.toHex());
    }

    QString cookieValue(const QByteArray &cookieHeader, const QByteArray &name)
    {
        for (QByteArray pair : cookieHeader.split(';')) {
            // Cookies are separated by "; ", so a pair after the first starts with a space that
            // would defeat the prefix test. Including the "=" in that test keeps a longer cookie
            // name with the same beginning from matching.
            pair = pair.trimmed();
            if (pair.startsWith(name + '='))
                return QString::fromLatin1(pair.mid(name.size() + 1));
        }
        return QString();
    }

} // namespace

SiteState::SiteState()
{
    m_accounts.insert(QStringLiteral("demo"),
        { QStringLiteral("demo1234"), QStringLiteral("데모 판매자"), true });
    m_accounts.insert(QStringLiteral("demo@J"),
        { QStringLiteral("demo1234"), QStringLiteral("제휴 데모"), false });

    SiteContent posted;
    posted.idx = QStringLiteral("9001");
    posted.user = QStringLiteral("demo");
    posted.title = QStringLiteral("데모 영화 모음");
    posted.state = QStringLiteral("게시중");
    posted.mainCode = QStringLiteral("10");
    posted.subCode = QStringLiteral("1010");
    posted.downloads = QStringLiteral("12");
    posted.expireDate = QStringLiteral("20271231");
    posted.uploadEntries
        = QStringList { QStringLiteral("C:\\demo||1048576||C:\\demo\\sample.mp4||") };
    // Both seeded positions lie below the counter's start of 100, so added or bumped contents list
    // above them.
    posted.position = 2;
    SiteContent reviewed = posted;
    reviewed.idx = QStringLiteral("9002");
    reviewed.title = QStringLiteral("데모 드라마 1화");
    reviewed.state = QStringLiteral("심사중");
    reviewed.downloads = QStringLiteral("0");
    reviewed.uploadEntries.clear();
    reviewed.position = 1;
    m_contents = { posted, reviewed };
}

QString SiteState::logIn(
    const QString &userid, const QString &unity, const QString &password, QString &nickname)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The lookup key joins both parts: "demo" and "@J" give "demo@J", a separate account from
    // "demo".
    const QString user = userid + unity;
    const auto account = m_accounts.constFind(user);
    // An unknown user and a wrong password give the same empty result, and nickname is left as it
    // was.
    if (account == m_accounts.constEnd() || account->password != password)
        return QString();
    nickname = account->nickname;
    const QString session = randomHex(16);
    m_sessions.insert(session, user);
    return session;
}

QString SiteState::userOf(const Request &request) const
{
    const QString session = cookieValue(request.header("Cookie"), sessionCookie);
    std::lock_guard<std::mutex> lock(m_mutex);
    return session.isEmpty() ? QString() : m_sessions.value(session);
}

bool SiteState::mayDecorateTitles(const QString &user) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown user yields a value-initialised Account, whose flag is false.
    return m_accounts.value(user).titleItems;
}

SiteContent SiteState::addContent(SiteContent content, QList<qint64> &fileIndexes)
{
    // One lock covers all the counters, so parallel registrations can't share a number. The first
    // call, with two entries, gets idx 10001, position 100 and file indexes 50001 and 50002.
    std::lock_guard<std::mutex> lock(m_mutex);
    content.idx = QString::number(m_nextIdx++);
    content.position = m_nextPosition++;
    content.downloads = QStringLiteral("0");
    content.encKey = randomHex(16);
    fileIndexes.clear();
    for (int i = 0; i < content.uploadEntries.size(); ++i)
        fileIndexes.append(m_nextFileIdx++);
    content.fileIndexes = fileIndexes;
    m_contents.append(content);
    return content;
}

QList<SiteContent> SiteState::contentsOf(const QString &user) const
{
    QList<SiteContent> listed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::copy_if(m_contents.cbegin(), m_contents.cend(), std::back_inserter(listed),
            [&user](const SiteContent &content) { return content.user == user; });
    }
    // This sorts copies, so the lock is already released. Positions are distinct, so the order is
    // fully determined.
    std::sort(listed.begin(), listed.end(),
        [](const SiteContent &a, const SiteContent &b) { return a.position > b.position; });
    return listed;
}

bool SiteState::bumpUp(const QString &user, const QString &idx)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (SiteContent &content : m_contents) {
        if (content.idx == idx && content.user == user) {
            content.position = m_nextPosition++;
            return true;
        }
    }
    return false;
}

QStringList SiteState::uploadEntriesOf(const QString &idx) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SiteContent &content : m_contents) {
        if (content.idx == idx)
            return content.uploadEntries;
    }
    return QStringList();
}

bool SiteState::filesOfKey(const QString &key, QList<qint64> &indexes, QStringList &entries) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SiteContent &content : m_contents) {
        // The seeded contents have no upload key, so without the empty check an empty key would
        // match the first of them. On false both output lists stay untouched.
        if (!key.isEmpty() && content.encKey == key) {
            indexes = content.fileIndexes;
            entries = content.uploadEntries;
            return true;
        }
    }
    return false;
}

int SiteState::nextPictureNumber()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextPicture++;
}

} // namespace sitesim

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

namespace sitesim {

struct Request;

// One content registered on the simulated site.
struct SiteContent {
    QString idx;
    QString user;
    QString title;
    QString state;
    QString mainCode;
    QString subCode;
    QString downloads;
    QString expireDate;
    QStringList uploadEntries;
    QString encKey; // the upload key handed to the engine with the file indexes
    QList<qint64> fileIndexes; // one per upload entry, in the same order
    qint64 position = 0; // list order: higher first; a bump-up raises it
};

// What the simulated site remembers between requests: accounts, login
// sessions, registered contents and their upload entries. Endpoints run on
// the servers' worker threads, so every access is locked.
class SiteState {
public:
    // The session cookie the login sets and every later request must carry.
    static const QByteArray sessionCookie;

    // With the demo accounts ("demo" / "demo1234", on Paxendo and on the
    // partner site "@J") and two listed contents of the demo seller.
    SiteState();

    // A new session for a known account, or "" when refused. The session's
    // user is the id with the partner site's code ("demo", "demo@J").
    QString logIn(
        const QString &userid, const QString &unity, const QString &password, QString &nickname);
    // The user whose session the request's cookies carry, or "".
    QString userOf(const Request &request) const;
    bool mayDecorateTitles(const QString &user) const;

    // Stores the content; gives it an index, an upload key and one file index per upload entry.
    SiteContent addContent(SiteContent content, QList<qint64> &fileIndexes);
    // The user's contents, first in list order first.
    QList<SiteContent> contentsOf(const QString &user) const;
    // Moves the user's content to the top of the list; false when it is not the user's.
    bool bumpUp(const QString &user, const QString &idx);
    QStringList uploadEntriesOf(const QString &idx) const;
    // The file indexes and upload entries of the content whose upload key is
    // given; false when no content has that key.
    bool filesOfKey(const QString &key, QList<qint64> &indexes, QStringList &entries) const;
    int nextPictureNumber();

private:
    struct Account {
        QString password;
        QString nickname;
        bool titleItems;
    };

    mutable std::mutex m_mutex;
    QHash<QString, Account> m_accounts; // keyed by user: userid, then the partner site's unity code
    QHash<QString, QString> m_sessions; // session id -> user
    QList<SiteContent> m_contents;
    qint64 m_nextIdx = 10001;
    qint64 m_nextFileIdx = 50001;
    qint64 m_nextPosition = 100;
    int m_nextPicture = 1;
};

} // namespace sitesim

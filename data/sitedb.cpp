/*
 * Answers category questions from one read-only SQLite connection. Each public lookup pairs a
 * fixed statement with its values and hands both to a runner: one calls back per row, the other
 * takes the first row's code. Both runners go through select, which prepares, binds and executes,
 * so a database that did not open ends as no rows or as false. The shared object is made under a
 * lock on first use, and each object unregisters its own connection when destroyed.
 */
#include "data/sitedb.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

namespace {

QMutex instanceMutex;
QAtomicPointer<SiteDB> siteInstance;

// Every name is a bound value, so a name with an apostrophe finds its own rows
// instead of changing the statement.
const char mainCategoriesStatement[] = "SELECT main_cate, main_cate_code FROM site_cate_list  "
                                       "WHERE site = :site GROUP BY  main_cate ORDER BY id ASC";
// The name comes first and the code second, because listCategories reads the columns by position.
const char subCategoriesStatement[]
    = "SELECT sub_cate, sub_cate_code FROM site_cate_list WHERE site = :site AND  "
      "main_cate = :main_cate ORDER BY  id ASC";
const char mainCodeStatement[] = "SELECT main_cate_code FROM site_cate_list WHERE site = :site AND "
                                 " main_cate = :main_cate LIMIT  1;";
// Both names must match, so equal sub category names under two main categories keep their own
// codes.
const char subCodeStatement[]
    = "SELECT sub_cate_code FROM site_cate_list WHERE site = :site AND  main_cate = "
      ":main_cate AND sub_cate = :sub_cate LIMIT  1;";

} // namespace

SiteDB *SiteDB::instance()
{
    SiteDB *db = siteInstance.loadAcquire();
    if (db)
        return db;
    QMutexLocker lock(&instanceMutex);
    // Another thread may have built the object while this one waited for the lock. Without the
    // second look a second object would register the same connection name and replace the first
    // connection.
    db = siteInstance.loadAcquire();
    if (!db) {
        const QString file = QStringLiteral("%1/%2").arg(
            QCoreApplication::applicationDirPath(), QStringLiteral("site.db"));
        db = new SiteDB(file, QStringLiteral("SITEDB"));
        siteInstance.storeRelease(db);
    }
    return db;
}

SiteDB::SiteDB(const QString &fileName, const QString &connectionName, QObject *parent)
    : QObject(parent)
    , m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
{
    // Read-only: a missing file must stay missing rather than become an empty
    // database beside the program.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // The result of open() is not kept: select asks isOpen() before each statement.
    m_db.setDatabaseName(fileName);
    m_db.open();
}

SiteDB::~SiteDB()
{
    const QString connection = m_db.connectionName();
    m_db.close();
    // removeDatabase wants no QSqlDatabase still holding the connection, so the member is emptied
    // first. The name is saved before that, as the emptied member no longer knows it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

void SiteDB::mainCategories(const QString &site, const CategoryCallback &callback) const
{
    listCategories(mainCategoriesStatement, { { ":site", site } }, callback);
}

void SiteDB::subCategories(
    const QString &site, const QString &mainCategory, const CategoryCallback &callback) const
{
    listCategories(
        subCategoriesStatement, { { ":site", site }, { ":main_cate", mainCategory } }, callback);
}

bool SiteDB::mainCategoryCode(const QString &site, const QString &mainCategory, QString &code) const
{
    return firstCode(
        mainCodeStatement, { { ":site", site }, { ":main_cate", mainCategory } }, code);
}

bool SiteDB::subCategoryCode(const QString &site, const QString &mainCategory,
    const QString &subCategory, QString &code) const
{
    return firstCode(subCodeStatement,
        { { ":site", site }, { ":main_cate", mainCategory }, { ":sub_cate", subCategory } }, code);
}

bool SiteDB::select(QSqlQuery &query, const char *statement, Bindings bindings) const
{
    if (!m_db.isOpen() || !query.prepare(QLatin1String(statement)))
        return false;
    // The bindings only view an array that lives until the caller's expression ends, so they may
    // be used here but not stored. Values can be bound only after prepare.
    for (const auto &binding : bindings)
        query.bindValue(QLatin1String(binding.first), binding.second);
    return query.exec();
}

void SiteDB::listCategories(
    const char *statement, Bindings bindings, const CategoryCallback &callback) const
{
    QSqlQuery query(m_db);
    if (!select(query, statement, bindings))
        return;
    while (query.next())
        callback(query.value(0).toString(), query.value(1).toString());
}

bool SiteDB::firstCode(const char *statement, Bindings bindings, QString &code) const
{
    QSqlQuery query(m_db);
    if (!select(query, statement, bindings) || !query.next())
        return false;
    // Reached only with a row at hand, so a failed lookup leaves code untouched. A NULL code
    // column gives an empty string and true.
    code = query.value(0).toString();
    return true;
}

#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QSqlQuery;

// Read-only access to the category database "site.db" delivered beside the
// program: the main and sub categories of a site and the site's codes for them.
// A missing or damaged file gives empty lists and failed lookups, never an error.
class SiteDB : public QObject {
    Q_OBJECT

public:
    using CategoryCallback = std::function<void(const QString &name, const QString &code)>;

    // The process-wide object on "site.db" in the program's folder, connection
    // "SITEDB"; created on first call from any thread and never destroyed.
    static SiteDB *instance();

    // A further database under its own connection name (tools and tests).
    SiteDB(const QString &fileName, const QString &connectionName, QObject *parent = nullptr);
    ~SiteDB() override;

    // Calls back once per main category of site, in ascending id.
    void mainCategories(const QString &site, const CategoryCallback &callback) const;
    // Calls back once per sub category of mainCategory, in ascending id.
    void subCategories(
        const QString &site, const QString &mainCategory, const CategoryCallback &callback) const;
    // Set code to the first matching row's code and return true, or leave it alone.
    bool mainCategoryCode(const QString &site, const QString &mainCategory, QString &code) const;
    bool subCategoryCode(const QString &site, const QString &mainCategory,
        const QString &subCategory, QString &code) const;

private:
    using Bindings = std::initializer_list<std::pair<const char *, QString>>;

    bool select(QSqlQuery &query, const char *statement, Bindings bindings) const;
    void listCategories(
        const char *statement, Bindings bindings, const CategoryCallback &callback) const;
    bool firstCode(const char *statement, Bindings bindings, QString &code) const;

    QSqlDatabase m_db;
};

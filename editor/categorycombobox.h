#pragma once

#include "data/categorytype.h"
#include "data/sitedb.h"

#include <QComboBox>

class QStandardItem;

// A combo box of the site's main categories, or of the sub categories of one
// main category, from the category database: the name as text, the site's
// code as Qt::UserRole data. Placed in a content row, it names the row's item
// in its signal; a wheel turn over it scrolls the list instead of choosing.
class CategoryComboBox : public QComboBox {
    Q_OBJECT

public:
    // A plain box for the default setup view: not filled, not connected.
    explicit CategoryComboBox(QWidget *parent = nullptr);
    // A row box, filled and showing the given name (the first entry when absent).
    // Created without a parent; the view that shows it takes it.
    CategoryComboBox(QStandardItem *item, CategoryType cateType, const QString &mainCateName,
        const QString &subCateName);

    void reloadMainCategories(const QString &selectedName);
    void reloadSubCategories(const QString &mainCateName, const QString &selectedName);

    QStandardItem *item() const { return m_item; }
    CategoryType cateType() const { return m_cateType; }

signals:
    void fireCategoryChanged(
        QStandardItem *item, CategoryType cateType, QString cateName, QString cateCode);

public slots:
    void onCurrentIndexChanged(int index);

    // The list opens under the box (above it when there is no room below),
    // at least as wide as its widest entry and inside the box's screen.
    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installRowLineEdit();
    void placePopup(QWidget *popup) const;
    // Appends the rows that fill calls back with; returns the index of the
    // last one named selectedName, or 0.
    using RowSource = std::function<void(const SiteDB::CategoryCallback &)>;
    int fill(const RowSource &rows, const QString &selectedName);
    int fillMain(const QString &selectedName);
    int fillSub(const QString &mainCateName, const QString &selectedName);

    QStandardItem *m_item = nullptr;
    CategoryType m_cateType = MainCategory;
    bool m_alignRight = false;
};

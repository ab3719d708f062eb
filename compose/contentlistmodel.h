#pragma once

#include "data/contentdata.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QVector>

class QStandardItem;

// The content list: one row per entry, over the entries' records. What a row
// shows (title, categories, adult flag) is read from its record at every
// paint and written to it by the row's editors, so the records stay the only
// copy; the model itself keeps only whether a row is checked. From a row's
// insertion on, the model owns the record's item (the handle the detail
// editor and the category boxes know the entry by) and deletes it with the row.
class ContentListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TitleColumn, MainCategoryColumn, SubCategoryColumn, AdultColumn, ColumnCount };
    enum Role {
        // The site's code of a category cell's category.
        CategoryCodeRole = Qt::UserRole + 10,
        // On an adult cell: the box is checked and cannot be changed, because
        // the main category is the adult one.
        AdultLockedRole,
    };

    explicit ContentListModel(QObject *parent = nullptr);
    ~ContentListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The check states of the title and adult cells, and a category's name
    // (Qt::EditRole) on a category cell: the code comes from the category
    // database, and a new main category brings its first sub category.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // Appends the entries as checked rows, in one insertion.
    void append(const QList<QSharedPointer<CONTENT_DATA>> &contents);
    // Removes the rows, given in ascending order, in one pass; views start
    // afresh, without a current row.
    void removeEntries(const QList<int> &rows);

    QSharedPointer<CONTENT_DATA> content(int row) const;
    // The row of the entry whose item this is, or -1.
    int rowOf(const QStandardItem *item) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    QList<int> checkedRows() const;
    // The row's record changed elsewhere (the detail editor saved it).
    void contentChanged(int row);

private:
    struct Row {
        QSharedPointer<CONTENT_DATA> content;
        bool checked = true;
    };

    QVariant titleData(const Row &row, int role) const;
    QVariant categoryData(const CONTENT_DATA &content, int column, int role) const;
    QVariant adultData(const CONTENT_DATA &content, int role) const;
    bool setCategory(int row, int column, const QString &name);
    void rowChanged(int row, int firstColumn, int lastColumn);

    QVector<Row> m_rows;
    // Row of each item; rebuilt on demand after rows went.
    mutable QHash<const QStandardItem *, int> m_rowOfItem;
    mutable bool m_rowOfItemStale = false;
};

#pragma once

#include "data/contentdata.h"

#include <QAbstractTableModel>
#include <QSharedPointer>

// The file list of one entry, read from the entry's record as it is: a
// switch to another entry costs the same whatever its number of files, and
// removing a file takes it out of the record.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, ColumnCount };

    explicit FileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Lists the files of content, or none for null.
    void setEntry(const QSharedPointer<CONTENT_DATA> &content);
    QSharedPointer<CONTENT_DATA> entry() const { return m_content; }
    // Takes the row's file out of the entry.
    void removeFile(int row);

private:
    QSharedPointer<CONTENT_DATA> m_content;
};

/*
 * Presents the files of one shared entry record as a table of names and formatted sizes. setEntry
 * swaps the record, and the other methods read or change that record directly, without a copy of
 * the list. Code that alters the list by another way must call setEntry again, or attached views
 * will not learn of it.
 */
#include "compose/filelistmodel.h"

#include "base/utilities.h"
#include "data/entrydata.h"

FileListModel::FileListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A null entry counts as no rows, and this is what keeps data and removeFile from using a null
    // m_content, as both check the row against it first.
    return parent.isValid() || !m_content ? 0 : m_content->files.size();
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const FileList &files = m_content->files;
    const int row = index.row();
    if (index.column() == NameColumn) {
        if (role == Qt::DisplayRole)
            return files.name(row);
        // Makes a new FILE_DATA object on each request, so holders do not share one between calls.
        if (role == EntryDataRole)
            return QVariant::fromValue(QSharedPointer<FILE_DATA>::create(files.at(row)));
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return formatByteSize(quint64(files.fileSize(row)));
    // Under its centred header, as the sheet centres the lists' text (a
    // style sheet cannot align an item's text itself).
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == NameColumn ? QStringLiteral("파일 이름") : QStringLiteral("용량");
}

void FileListModel::setEntry(const QSharedPointer<CONTENT_DATA> &content)
{
    beginResetModel();
    m_content = content;
    endResetModel();
}

void FileListModel::removeFile(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Views must hear of the removal before the record changes, and rowCount must already be lower
    // when endRemoveRows is called.
    beginRemoveRows(QModelIndex(), row, row);
    m_content->files.removeAt(row);
    endRemoveRows();
}

/*
 * Presents the entries' records as a four-column table and takes the views' edits back into those
 * records. Reads go from data to one helper per kind of column; edits go through setData, which
 * changes the record or the row's check mark and then announces the cells through dataChanged. The
 * adult rule couples the columns: while isAdultMainCategory holds for the main category, the adult
 * cell reads as checked and refuses edits. Rows are found by item through a hash that removals
 * only mark stale and rowOf rebuilds.
 */
#include "compose/contentlistmodel.h"

#include "compose/newcontententry.h"
#include "data/entrydata.h"
#include "data/sitedb.h"

#include <QStandardItem>

namespace {

// Shared by the column heading and the adult cell's accessible text, so the two cannot drift
// apart.
const QString adultHeader = QStringLiteral("성인");

} // namespace

ContentListModel::ContentListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

ContentListModel::~ContentListModel()
{
    // The records are shared and may outlive the model, so each handle is cleared after its item
    // is deleted; otherwise another holder would be left with a dangling pointer.
    for (const Row &row : qAsConst(m_rows)) {
        delete row.content->item;
        row.content->item = nullptr;
    }
}

int ContentListModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows. A cell as parent gives 0, as a table model must answer, or
    // views would take cells for tree nodes.
    return parent.isValid() ? 0 : m_rows.size();
}

int ContentListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case TitleColumn:
        return titleData(row, role);
    case MainCategoryColumn:
    case SubCategoryColumn:
        return categoryData(*row.content, index.column(), role);
    case AdultColumn:
        return adultData(*row.content, role);
    default:
        return QVariant();
    }
}

QVariant ContentListModel::titleData(const Row &row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.content->title;
    case Qt::CheckStateRole:
        return row.checked ? Qt::Checked : Qt::Unchecked;
    case EntryDataRole:
        // Hands out the shared pointer itself, not a copy of the record, so whoever asks for this
        // role works on the same data the row shows.
        return QVariant::fromValue(row.content);
    default:
        return QVariant();
    }
}

QVariant ContentListModel::categoryData(const CONTENT_DATA &content, int column, int role) const
{
    const bool main = column == MainCategoryColumn;
    const QString &name = main ? content.mainCateName : content.subCateName;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return name;
    case Qt::AccessibleTextRole:
        // A main category without sub categories leaves an empty cell, which
        // a screen reader still names.
        return name.isEmpty() ? headerData(column, Qt::Horizontal) : name;
    case CategoryCodeRole:
        return main ? content.mainCateCode : content.subCateCode;
    default:
        return QVariant();
    }
}

// The box alone shows nothing to read: a screen reader gets the column's name.
QVariant ContentListModel::adultData(const CONTENT_DATA &content, int role) const
{
    const bool locked = isAdultMainCategory(content.mainCateName);
    switch (role) {
    case Qt::CheckStateRole:
        // The condition groups as (isAdult or locked), so a locked row shows a tick even if the
        // record's own flag is false.
        return content.isAdult || locked ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        return adultHeader;
    case AdultLockedRole:
        return locked;
    default:
        return QVariant();
    }
}

bool ContentListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    const int row = index.row();
    switch (index.column()) {
    case TitleColumn:
        if (role != Qt::CheckStateRole)
            return false;
        // Only Qt::Checked ticks the row; a partial state counts as unticked. The call reports
        // success even when the state was already the wanted one.
        setChecked(row, value.toInt() == Qt::Checked);
        return true;
    case MainCategoryColumn:
    case SubCategoryColumn:
        return role == Qt::EditRole && setCategory(row, index.column(), value.toString());
    case AdultColumn: {
        CONTENT_DATA &content = *m_rows.at(row).content;
        // The same lock that flags expresses by leaving out the checkable flag, enforced here too
        // because setData can be called without asking flags first.
        if (role != Qt::CheckStateRole || isAdultMainCategory(content.mainCateName))
            return false;
        content.isAdult = value.toInt() == Qt::Checked;
        rowChanged(row, AdultColumn, AdultColumn);
        return true;
    }
    default:
        return false;
    }
}

// Changes a category by name and looks up its code, so that name and code in the record always
// come as a pair. A name the database does not know returns false before anything is written.
bool ContentListModel::setCategory(int row, int column, const QString &name)
{
    CONTENT_DATA &content = *m_rows.at(row).content;
    const SiteDB *db = SiteDB::instance();
    QString code;
    if (column == SubCategoryColumn) {
        // The sub category is looked up under the record's current main category, so a name that
        // exists only under another one is refused.
        if (!db->subCategoryCode(categorySite, content.mainCateName, name, code))
            return false;
        content.subCateName = name;
        content.subCateCode = code;
        rowChanged(row, SubCategoryColumn, SubCategoryColumn);
        return true;
    }
    if (!db->mainCategoryCode(categorySite, name, code))
        return false;
    // Choosing the same main category again must not run the reset below, which would replace the
    // user's sub category with the first one.
    if (name == content.mainCateName)
        return true;
    content.mainCateName = name;
    content.mainCateCode = code;
    // The sub box lists the new main category's sub categories and shows the
    // first; a main category without any leaves the entry without one.
    content.subCateName.clear();
    content.subCateCode.clear();
    // Only the first name offered is taken: once subCateName is filled, later calls fall through.
    // With subs A, B and C the record ends up with A and A's code. The clearing above is what lets
    // the first call through.
    db->subCategories(categorySite, name, [&content](const QString &sub, const QString &subCode) {
        if (content.subCateName.isEmpty()) {
            content.subCateName = sub;
            content.subCateCode = subCode;
        }
    });
    // This writes the flag into the record itself. Moving on to another main category unlocks the
    // box but does not clear the flag; the row stays adult until the box is unticked.
    if (isAdultMainCategory(name))
        content.isAdult = true;
    // Main, sub and adult are neighbouring columns, so one range covers everything a new main
    // category can alter, including the adult cell's lock.
    rowChanged(row, MainCategoryColumn, AdultColumn);
    return true;
}

Qt::ItemFlags ContentListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    switch (index.column()) {
    case TitleColumn:
        return flags | Qt::ItemIsUserCheckable;
    case MainCategoryColumn:
    case SubCategoryColumn:
        return flags | Qt::ItemIsEditable;
    case AdultColumn:
        // The row delegate toggles a box only if this flag is set, so leaving it out makes the
        // locked box ignore clicks and Space.
        if (!isAdultMainCategory(m_rows.at(index.row()).content->mainCateName))
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    default:
        return flags;
    }
}

QVariant ContentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case TitleColumn:
        return QStringLiteral("컨텐츠 제목");
    case MainCategoryColumn:
        return QStringLiteral("대분류");
    case SubCategoryColumn:
        return QStringLiteral("소분류");
    case AdultColumn:
        return adultHeader;
    default:
        return QVariant();
    }
}

void ContentListModel::append(const QList<QSharedPointer<CONTENT_DATA>> &contents)
{
    if (contents.isEmpty())
        return;
    const int first = m_rows.size();
    // The last row is inclusive: two entries added to three rows announce rows 3 to 4. An empty
    // list has to return earlier, since it would give a last row before the first.
    beginInsertRows(QModelIndex(), first, first + contents.size() - 1);
    m_rows.reserve(first + contents.size());
    for (const QSharedPointer<CONTENT_DATA> &content : contents) {
        // The item gets a strong reference to its record while the record points back at the item.
        // Deleting the item breaks that ring, which is why every removal path here deletes it.
        content->item->setData(QVariant::fromValue(content), EntryDataRole);
        // The size before the append is the new entry's row. A stale hash is left alone, because
        // the next rowOf rebuilds it with these rows included.
        if (!m_rowOfItemStale)
            m_rowOfItem.insert(content->item, m_rows.size());
        m_rows.append(Row { content, true });
    }
    endInsertRows();
}

bool ContentListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rows.size())
        return false;
    // Views must hear of the removal while the rows still exist, so this comes before any item is
    // deleted.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = row; i < row + count; ++i) {
        delete m_rows.at(i).content->item;
        m_rows.at(i).content->item = nullptr;
    }
    m_rows.remove(row, count);
    // Rows below the gap have moved up and the hash still holds the deleted items as keys, so no
    // lookup may use it before a rebuild.
    m_rowOfItemStale = true;
    endRemoveRows();
    return true;
}

// One pass over the rows whatever the number of gaps: row by row removals
// would move the rows below each gap once per gap.
void ContentListModel::removeEntries(const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    beginResetModel();
    QVector<Row> kept;
    kept.reserve(m_rows.size() - rows.size());
    int next = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        // Walks both lists side by side, which works only for ascending, distinct rows. Removing
        // {1, 3} from five rows keeps 0, 2 and 4; given as {3, 1}, row 1 would already be passed
        // when its turn came, and it would stay.
        if (next < rows.size() && rows.at(next) == i) {
            ++next;
            delete m_rows.at(i).content->item;
            m_rows.at(i).content->item = nullptr;
        } else {
            kept.append(m_rows.at(i));
        }
    }
    m_rows.swap(kept);
    m_rowOfItemStale = true;
    endResetModel();
}

QSharedPointer<CONTENT_DATA> ContentListModel::content(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).content : nullptr;
}

int ContentListModel::rowOf(const QStandardItem *item) const
{
    // Rebuilding here rather than at each removal means several removals in a row cost one pass
    // over the rows. The hash and its flag are mutable so that this const lookup can do it.
    if (m_rowOfItemStale) {
        m_rowOfItem.clear();
        m_rowOfItem.reserve(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row)
            m_rowOfItem.insert(m_rows.at(row).content->item, row);
        m_rowOfItemStale = false;
    }
    return item ? m_rowOfItem.value(item, -1) : -1;
}

bool ContentListModel::isChecked(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).checked;
}

void ContentListModel::setChecked(int row, bool checked)
{
    // An unchanged state returns without a signal, so views are not told of changes that did not
    // happen.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).checked == checked)
        return;
    m_rows[row].checked = checked;
    rowChanged(row, TitleColumn, TitleColumn);
}

// One change for the whole column, not one per row.
void ContentListModel::setAllChecked(bool checked)
{
    if (m_rows.isEmpty())
        return;
    for (Row &row : m_rows)
        row.checked = checked;
    emit dataChanged(
        index(0, TitleColumn), index(m_rows.size() - 1, TitleColumn), { Qt::CheckStateRole });
}

QList<int> ContentListModel::checkedRows() const
{
    // The rows come out in ascending order, the order removeEntries relies on.
    QList<int> rows;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).checked)
            rows << row;
    }
    return rows;
}

void ContentListModel::contentChanged(int row)
{
    if (row >= 0 && row < m_rows.size())
        rowChanged(row, TitleColumn, AdultColumn);
}

void ContentListModel::rowChanged(int row, int firstColumn, int lastColumn)
{
    // No roles are named, which tells views that any role may have changed; a category edit alters
    // text, code and lock together.
    emit dataChanged(index(row, firstColumn), index(row, lastColumn));
}

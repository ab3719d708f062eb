/*
 * Keeps one row per queued file, with the scheduler's last word on it and a speed measured here,
 * and answers the view's roles from that. A state change arrives through update and an offset
 * through onProgress; rowChanged gathers the rows they touch into one range, which announceChanges
 * passes on after a short delay. The tick measures speeds and keeps count-downs moving. trigger
 * goes the other way and only asks the scheduler. m_rowOfId stays right because rows are only
 * appended until reset drops them all.
 */
#include "agent/uploadfilemodel.h"

#include "agent/uploadentry.h"
#include "agent/uploadscheduler.h"
#include "base/utilities.h"

#include <algorithm>

namespace {

constexpr int tickMs = 1000;
constexpr int announceMs = 100;

// The added second rounds up, so a file with bytes left never shows zero seconds: 7,499,000 bytes
// at 1,000 a second give 7,500 seconds, shown as 2 hours and 5 minutes. Without a speed there is
// nothing to divide by, and the text is a dash.
QString remainingText(qint64 bytes, qint64 speed)
{
    if (speed <= 0 || bytes <= 0)
        return QStringLiteral("-");
    const qint64 seconds = bytes / speed + 1;
    if (seconds >= 3600)
        return QStringLiteral("%1시간 %2분").arg(seconds / 3600).arg(seconds % 3600 / 60);
    if (seconds >= 60)
        return QStringLiteral("%1분 %2초").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1초").arg(seconds);
}

bool isDone(const QueuedFile &file)
{
    return file.state == QueuedFile::Done || file.state == QueuedFile::Merged;
}

} // namespace

UploadFileModel::UploadFileModel(UploadScheduler *scheduler, QObject *parent)
    : QAbstractTableModel(parent)
    , m_scheduler(scheduler)
{
    reload();
    connect(m_scheduler, &UploadScheduler::fileChanged, this, &UploadFileModel::update);
    connect(m_scheduler, &UploadScheduler::progressed, this, &UploadFileModel::onProgress);
    connect(&m_ticker, &QTimer::timeout, this, &UploadFileModel::tick);
    m_ticker.start(tickMs);
    m_announce.setSingleShot(true);
    m_announce.setInterval(announceMs);
    connect(&m_announce, &QTimer::timeout, this, &UploadFileModel::announceChanges);
}

int UploadFileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int UploadFileModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UploadFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return QStringLiteral("파일 이름");
    case SizeColumn:
        return QStringLiteral("크기");
    case ProgressColumn:
        return QStringLiteral("진행률");
    case SpeedColumn:
        return QStringLiteral("속도");
    case RemainingColumn:
        return QStringLiteral("남은 시간");
    case StateColumn:
        return QStringLiteral("상태");
    default:
        return QString();
    }
}

QVariant UploadFileModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::ToolTipRole:
        // A long name or failure reason does not fit its column.
        return index.column() == NameColumn || index.column() == StateColumn
            ? QVariant(text(row, index.column()))
            : QVariant();
    case ProgressRole:
        return progressOf(row);
    case StateRole:
        return int(row.file.state);
    case ActionsRole:
        return actions(row.file);
    case Qt::AccessibleTextRole:
        return accessibleText(row, index.column());
    default:
        return QVariant();
    }
}

QString UploadFileModel::text(const Row &row, int column) const
{
    const QueuedFile &file = row.file;
    const bool sending = file.state == QueuedFile::Sending;
    switch (column) {
    case NameColumn:
        return shownName(file);
    case SizeColumn: {
        const qint64 size = shownSize(file);
        return size >= 0 ? formatByteSize(quint64(size)) : QStringLiteral("-");
    }
    case SpeedColumn:
        return sending && row.speed > 0 ? formatByteSize(quint64(row.speed)) + QStringLiteral("/s")
                                        : QStringLiteral("-");
    case RemainingColumn:
        return sending ? remainingText(file.size - row.offset, row.speed) : QStringLiteral("-");
    case StateColumn:
        // The wait is asked for at each call and not kept in the row, so the count-down moves only
        // when the cell is read again; tick sees to that.
        return stateText(file, m_scheduler->retryInMs(file.id));
    default:
        return QString();
    }
}

int UploadFileModel::progressOf(const Row &row)
{
    // Multiplied before dividing, so that the integer division keeps the thousandths: 500 of 2,000
    // bytes give 250. The offset is capped at the size, and a file of no or unknown size goes from
    // 0 straight to 1000 once it is done.
    return row.file.size > 0 ? int(std::min(row.offset, row.file.size) * 1000 / row.file.size)
                             : (isDone(row.file) ? 1000 : 0);
}

QString UploadFileModel::accessibleText(const Row &row, int column) const
{
    if (column == ProgressColumn)
        return QStringLiteral("진행률 %1%").arg(progressOf(row) / 10);
    if (column == ActionColumn) {
        QStringList names;
        for (const QVariant &action : actions(row.file))
            names.append(actionText(Action(action.toInt())));
        return names.isEmpty() ? QStringLiteral("할 수 있는 동작 없음")
                               : QStringLiteral("동작: ") + names.join(QStringLiteral(", "));
    }
    return text(row, column);
}

QString UploadFileModel::shownName(const QueuedFile &file)
{
    if (!file.name.isEmpty())
        return file.name;
    UploadEntry entry;
    if (UploadEntry::parse(file.item, entry) && !entry.fileName().isEmpty())
        return entry.fileName();
    // A file index of stowline's, until the site says which file it is.
    return QStringLiteral("파일 번호 %1").arg(file.item);
}

qint64 UploadFileModel::shownSize(const QueuedFile &file)
{
    // Only a negative size means unknown; 0 is the size of an empty file and stays. When the item
    // does not parse either, the negative size goes back and the cell shows a dash.
    UploadEntry entry;
    if (file.size < 0 && UploadEntry::parse(file.item, entry))
        return entry.size;
    return file.size;
}

// The order matters: the space key in UploadProgressWindow::handleRowKey takes the first action,
// so Pause or Resume has to come before Cancel.
QVariantList UploadFileModel::actions(const QueuedFile &file) const
{
    QVariantList actions;
    if (file.state == QueuedFile::Sending || file.state == QueuedFile::Waiting
        || file.state == QueuedFile::Retrying)
        actions.append(Pause);
    if (file.state == QueuedFile::Paused)
        actions.append(Resume);
    if (!file.isFinished())
        actions.append(Cancel);
    if (file.state == QueuedFile::Failed || file.state == QueuedFile::Cancelled)
        actions.append(Retry);
    return actions;
}

QString UploadFileModel::actionText(Action action)
{
    switch (action) {
    case Pause:
        return QStringLiteral("일시정지");
    case Resume:
        return QStringLiteral("재개");
    case Cancel:
        return QStringLiteral("취소");
    case Retry:
        return QStringLiteral("다시 시도");
    }
    return QString();
}

QString UploadFileModel::stateText(const QueuedFile &file, qint64 retryInMs)
{
    switch (file.state) {
    case QueuedFile::Resolving:
        return QStringLiteral("확인 중");
    case QueuedFile::Waiting:
        return QStringLiteral("대기 중");
    case QueuedFile::Sending:
        return QStringLiteral("전송 중");
    case QueuedFile::Paused:
        return QStringLiteral("일시정지");
    case QueuedFile::Retrying:
        // Rounded up to whole seconds: 1,200 ms read as 2, and 1 ms still as 1. A negative wait
        // reads as 0.
        return QStringLiteral("%1초 후 다시 시도")
            .arg((std::max<qint64>(0, retryInMs) + 999) / 1000);
    case QueuedFile::Done:
        return QStringLiteral("완료");
    case QueuedFile::Failed:
        return QStringLiteral("실패: %1").arg(file.reason);
    case QueuedFile::Cancelled:
        return QStringLiteral("취소됨");
    case QueuedFile::Merged:
        return QStringLiteral("완료 (다른 작업에서 전송)");
    }
    return QString();
}

// Known rows are brought up to date in place, while new ones are collected first, because
// beginInsertRows must be called before m_rows grows. With 3 rows and 2 new files it announces
// rows 3 to 4. A row whose file has left the queue stays; reset is for that.
void UploadFileModel::reload()
{
    const QList<QueuedFile> files = m_scheduler->files();
    QVector<Row> added;
    for (const QueuedFile &file : files) {
        const auto known = m_rowOfId.constFind(file.id);
        if (known == m_rowOfId.constEnd())
            added.append(Row());
        Row &row = known == m_rowOfId.constEnd() ? added.last() : m_rows[*known];
        row.file = file;
        row.offset = isDone(file) ? file.size : m_scheduler->offsetOf(file.id);
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, ColumnCount - 1));
    if (!added.isEmpty()) {
        beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + added.size() - 1);
        for (const Row &row : qAsConst(added)) {
            m_rowOfId.insert(row.file.id, m_rows.size());
            m_rows.append(row);
        }
        endInsertRows();
    }
    emit totalChanged();
}

void UploadFileModel::update(qint64 id)
{
    const auto known = m_rowOfId.constFind(id);
    if (known == m_rowOfId.constEnd()) {
        reload();
        return;
    }
    Row &row = m_rows[*known];
    row.file = m_scheduler->file(id);
    row.offset = isDone(row.file) ? row.file.size : m_scheduler->offsetOf(id);
    rowChanged(*known);
    emit totalChanged();
}

void UploadFileModel::onProgress(qint64 id, qint64 offset)
{
    const auto known = m_rowOfId.constFind(id);
    if (known == m_rowOfId.constEnd())
        return;
    Row &row = m_rows[*known];
    row.offset = offset;
    // Without a baseline the offset just heard becomes it, so bytes sent before are not taken for
    // speed.
    if (!row.sampled.isValid() || row.lastOffset < 0) {
        row.sampled.start();
        row.lastOffset = offset;
    }
    rowChanged(*known);
}

// Speeds are sampled once a second and smoothed, so a burst does not make
// the remaining time jump; a waiting row's count-down moves on too.
void UploadFileModel::tick()
{
    bool moving = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        if (row.file.isFinished())
            continue;
        if (row.sampled.isValid() && row.lastOffset >= 0 && row.sampled.elapsed() > 0) {
            // The timer counts milliseconds, hence the factor: 3,000,000 bytes in 1,500 ms are
            // 2,000,000 a second. An offset that went back counts as no progress instead of a
            // negative speed.
            const qint64 now
                = std::max<qint64>(0, row.offset - row.lastOffset) * 1000 / row.sampled.elapsed();
            // The old speed weighs twice the new: 900 followed by a sample of 300 gives 700. From
            // 0 the sample is taken whole, so a starting file does not creep up to its speed.
            row.speed = row.speed == 0 ? now : (row.speed * 2 + now) / 3;
        }
        // The next sample starts here for a paused or waiting row too, so its idle time does not
        // water down the speed once it moves.
        row.sampled.start();
        row.lastOffset = row.offset;
        rowChanged(i);
        moving = true;
    }
    if (moving)
        emit totalChanged();
}

void UploadFileModel::rowChanged(int row)
{
    // Changes to rows 2 and 40 become one range from 2 to 40, the rows between included. A running
    // timer is not started again, or a steady stream of changes would put the announcement off for
    // good.
    m_changedFirst = m_changedFirst < 0 ? row : std::min(m_changedFirst, row);
    m_changedLast = std::max(m_changedLast, row);
    if (!m_announce.isActive())
        m_announce.start();
}

void UploadFileModel::announceChanges()
{
    // reset may have emptied the range while the timer was running.
    if (m_changedFirst < 0)
        return;
    emit dataChanged(index(m_changedFirst, 0), index(m_changedLast, ColumnCount - 1));
    m_changedFirst = -1;
    m_changedLast = -1;
}

void UploadFileModel::trigger(int row, Action action)
{
    // An index that maps to no model row gives -1, which ends here.
    if (row < 0 || row >= m_rows.size())
        return;
    const qint64 id = m_rows.at(row).file.id;
    switch (action) {
    case Pause:
        m_scheduler->pause(id);
        break;
    case Resume:
        m_scheduler->resume(id);
        break;
    case Cancel:
        m_scheduler->cancel(id);
        break;
    case Retry:
        m_scheduler->retry(id);
        break;
    }
}

QString UploadFileModel::totalText() const
{
    int done = 0;
    qint64 total = 0;
    qint64 sent = 0;
    for (const Row &row : m_rows) {
        const bool finished = isDone(row.file);
        done += finished;
        // A file of unknown size counts among the files but adds no bytes.
        if (row.file.size > 0) {
            total += row.file.size;
            sent += finished ? row.file.size : std::min(row.file.size, row.offset);
        }
    }
    // UploadProgressWindow::updateTotal builds this same lead again and cuts it off by its length,
    // so the two texts must change together.
    const QString failed
        = failedCount() > 0 ? QStringLiteral("%1개 실패 · ").arg(failedCount()) : QString();
    return failed
        + QStringLiteral("파일 %1개 중 %2개 완료 · %3 / %4")
              .arg(m_rows.size())
              .arg(done)
              .arg(formatByteSize(quint64(sent)), formatByteSize(quint64(total)));
}

int UploadFileModel::failedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
        [](const Row &row) { return row.file.state == QueuedFile::Failed; }));
}

QString UploadFileModel::failureText(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).file.state != QueuedFile::Failed)
        return QString();
    const QueuedFile &file = m_rows.at(row).file;
    // Both values go in with one arg call: with two, a file name containing %2 would have the
    // reason written into it.
    return QStringLiteral("%1: %2").arg(shownName(file), file.reason);
}

int UploadFileModel::firstFailedRow() const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
        [](const Row &row) { return row.file.state == QueuedFile::Failed; });
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

int UploadFileModel::firstActiveRow() const
{
    // Remembers the first unfinished row on the way, so one pass answers even when nothing is
    // being sent.
    int unfinished = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).file.state == QueuedFile::Sending)
            return i;
        if (unfinished < 0 && !m_rows.at(i).file.isFinished())
            unfinished = i;
    }
    return unfinished;
}

void UploadFileModel::reset()
{
    // The pending range goes with the rows whose numbers it holds. reload comes after
    // endResetModel because it announces its inserts itself, and these may not be nested in a
    // reset.
    beginResetModel();
    m_rows.clear();
    m_rowOfId.clear();
    m_changedFirst = -1;
    m_changedLast = -1;
    endResetModel();
    reload();
}

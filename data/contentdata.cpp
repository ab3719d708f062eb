#include "data/contentdata.h"

#include "data/folderentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>

namespace {

// Side files come from many editors: UTF-8 (with or without byte-order mark)
// or, very often, the Korean Windows code page.
QString decodeSideText(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text
        = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    for (const char *name : { "CP949", "EUC-KR" }) {
        if (QTextCodec *codec = QTextCodec::codecForName(name))
            return codec->toUnicode(bytes);
    }
    return QString::fromLocal8Bit(bytes);
}

QString sideFilePath(const QFileInfo &entry)
{
    const QString folder = entry.isDir() ? entry.absoluteFilePath() : entry.absolutePath();
    return folder + QLatin1String("/info.txt");
}

bool liesWithin(const QString &canonicalPath, const QString &canonicalRoot)
{
    if (canonicalPath.isEmpty())
        return false;
    if (canonicalRoot.endsWith(QLatin1Char('/')))
        return canonicalPath.startsWith(canonicalRoot);
    return canonicalPath == canonicalRoot
        || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Cuts a side file that passed the limit at its last line break, so that the
// text's encoding still decodes (a line break is one byte in UTF-8 and CP949).
QByteArray cutAtLineBreak(const QByteArray &bytes)
{
    const int lastBreak = bytes.lastIndexOf('\n');
    return lastBreak < 0 ? bytes : bytes.left(lastBreak + 1);
}

// Only a regular file inside its own folder is read, and at most the limit:
// a pipe would block the scan, a link to a device or to a file elsewhere would
// pull its bytes into a public post.
void readSideFile(CONTENT_DATA &content, const QFileInfo &side, const ScanLimits &limits)
{
    if (!side.exists() && !side.isSymLink())
        return;
    if (!side.isFile()) {
        content.skipped.append(ScanSkip { side.absoluteFilePath(), ScanSkip::SideFileNotRegular });
        return;
    }
    if (side.isSymLink() && !liesWithin(side.canonicalFilePath(), side.dir().canonicalPath())) {
        content.skipped.append(ScanSkip { side.absoluteFilePath(), ScanSkip::LinkOutside });
        return;
    }
    QFile file(side.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.read(limits.maxSideFileBytes + 1);
    if (bytes.size() > limits.maxSideFileBytes) {
        bytes = cutAtLineBreak(bytes.left(int(limits.maxSideFileBytes)));
        content.skipped.append(ScanSkip { side.absoluteFilePath(), ScanSkip::SideFileCut });
    }
    content.description = decodeSideText(bytes);
}

QString joined(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The site reads "||" as the separator of an upload entry's fields (a
// trailing "|" would run into the next one) and "<>" as the separator of the
// entries in the upload list ("duro_files").
bool breaksUploadFields(const QString &name)
{
    return name.contains(QLatin1String("||")) || name.endsWith(QLatin1Char('|'))
        || name.contains(QLatin1String("<>"));
}

// Walks a folder tree depth-first, folders before files at every level. Each
// real folder is entered once, by its canonical path, so links that point back
// to an ancestor (or twice to the same folder) neither loop nor list a file
// twice. Below a folder whose canonical path is known, only links need
// resolving: any other sub-folder's canonical path is that path and its name.
// Links are followed only to targets inside the chosen folder: content bound
// for a public site never takes files from elsewhere. Whatever is left out is
// recorded with its reason.
class FolderWalk {
public:
    FolderWalk(CONTENT_DATA &content, const ScanLimits &limits)
        : m_files(content.files)
        , m_skipped(content.skipped)
        , m_limits(limits)
    {
    }

    // Lists folderPath; at the top level of a chosen folder side files are left out.
    void collect(const QString &folderPath, bool skipSideFiles)
    {
        const QFileInfo folder(folderPath);
        if (!folder.isDir())
            return;
        m_root = folder.canonicalFilePath();
        const QString path = folder.absoluteFilePath();
        m_files.setFolder(path);
        if (breaksUploadFields(path))
            skip(path, ScanSkip::FieldSeparator);
        else
            enter(path, m_root, 0, skipSideFiles);
    }

private:
    static bool isSideFileName(const QString &name)
    {
        return name.contains(QLatin1String("info.txt"), Qt::CaseInsensitive);
    }

    void skip(const QString &path, ScanSkip::Reason reason)
    {
        m_skipped.append(ScanSkip { path, reason });
    }

    // Why an entry cannot be listed at all, whatever it is.
    bool refuse(const FolderEntry &entry, const QString &entryPath)
    {
        if (!entry.nameReadable)
            skip(entryPath, ScanSkip::NameNotReadable);
        else if (breaksUploadFields(entry.name))
            skip(entryPath, ScanSkip::FieldSeparator);
        else if (QFile::encodeName(entryPath).size() > m_limits.maxPathBytes)
            skip(entryPath, ScanSkip::PathTooLong);
        else if (entry.kind == FolderEntry::Other)
            skip(entryPath, ScanSkip::NotRegularFile);
        else if (entry.isLink && !liesWithin(QFileInfo(entryPath).canonicalFilePath(), m_root))
            skip(entryPath, ScanSkip::LinkOutside);
        else
            return false;
        return true;
    }

    void enter(const QString &path, const QString &canonicalPath, int depth, bool skipSideFiles)
    {
        if (canonicalPath.isEmpty() || m_visited.contains(canonicalPath))
            return;
        if (depth > m_limits.maxDepth) {
            skip(path, ScanSkip::DepthLimit);
            return;
        }
        m_visited.insert(canonicalPath);
        bool readable = false;
        const QVector<FolderEntry> entries = FolderEntry::list(path, &readable);
        if (!readable)
            skip(path, ScanSkip::FolderNotReadable);
        for (const FolderEntry &entry : entries) {
            if (m_stopped)
                return;
            const QString entryPath = joined(path, entry.name);
            if (entry.kind != FolderEntry::Folder && skipSideFiles && isSideFileName(entry.name))
                continue;
            if (refuse(entry, entryPath))
                continue;
            if (entry.kind == FolderEntry::Folder)
                enter(entryPath,
                    entry.isLink ? QFileInfo(entryPath).canonicalFilePath()
                                 : joined(canonicalPath, entry.name),
                    depth + 1, false);
            else
                add(entryPath, entry);
        }
    }

    void add(const QString &path, const FolderEntry &entry)
    {
        if (m_files.size() >= m_limits.maxFiles) {
            skip(path, ScanSkip::FileLimit);
            m_stopped = true;
            return;
        }
        m_files.append(path, entry.size);
    }

    FileList &m_files;
    QList<ScanSkip> &m_skipped;
    const ScanLimits &m_limits;
    QString m_root;
    QSet<QString> m_visited;
    bool m_stopped = false;
};

} // namespace

void CONTENT_DATA::scanContentFiles()
{
    scanContentFiles(ScanLimits());
}

void CONTENT_DATA::scanContentFiles(const ScanLimits &limits)
{
    files = FileList();
    skipped.clear();
    const QFileInfo entry(path);
    readSideFile(*this, QFileInfo(sideFilePath(entry)), limits);

    if (entry.isDir()) {
        FolderWalk(*this, limits).collect(entry.absoluteFilePath(), true);
    } else if (entry.isFile()) {
        const QString filePath = entry.absoluteFilePath();
        if (breaksUploadFields(filePath))
            skipped.append(ScanSkip { filePath, ScanSkip::FieldSeparator });
        else {
            files.setFolder(entry.absolutePath());
            files.append(filePath, entry.size());
        }
    }
    files.squeeze();
}

void CONTENT_DATA::collectFolderFiles(const QString &folderPath)
{
    FolderWalk(*this, ScanLimits()).collect(folderPath, false);
    files.squeeze();
}

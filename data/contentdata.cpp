#include "data/contentdata.h"

#include "data/folderentry.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardItem>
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

QSharedPointer<FILE_DATA> fileRecord(const QString &path, const QString &name, qint64 size)
{
    auto record = QSharedPointer<FILE_DATA>::create();
    record->path = path;
    record->name = name;
    record->size = size;
    return record;
}

QString joined(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Walks a folder tree depth-first, folders before files at every level. Each
// real folder is entered once, by its canonical path, so links that point back
// to an ancestor (or twice to the same folder) neither loop nor list a file
// twice. Below a folder whose canonical path is known, only links need
// resolving: any other sub-folder's canonical path is that path and its name.
class FolderWalk {
public:
    explicit FolderWalk(QList<QSharedPointer<FILE_DATA>> &files)
        : m_files(files)
    {
    }

    // Lists folderPath; at the top level of a chosen folder side files are left out.
    void collect(const QString &folderPath, bool skipSideFiles)
    {
        const QFileInfo folder(folderPath);
        if (folder.isDir())
            enter(folder.absoluteFilePath(), folder.canonicalFilePath(), skipSideFiles);
    }

private:
    static bool isSideFileName(const QString &name)
    {
        return name.contains(QLatin1String("info.txt"), Qt::CaseInsensitive);
    }

    void enter(const QString &path, const QString &canonicalPath, bool skipSideFiles)
    {
        if (canonicalPath.isEmpty() || m_visited.contains(canonicalPath))
            return;
        m_visited.insert(canonicalPath);
        for (const FolderEntry &entry : FolderEntry::list(path)) {
            const QString entryPath = joined(path, entry.name);
            if (entry.kind == FolderEntry::Folder)
                enter(entryPath,
                    entry.isLink ? QFileInfo(entryPath).canonicalFilePath()
                                 : joined(canonicalPath, entry.name),
                    false);
            else if (entry.kind == FolderEntry::File
                && !(skipSideFiles && isSideFileName(entry.name)))
                m_files.append(fileRecord(entryPath, entry.name, entry.size));
        }
    }

    QList<QSharedPointer<FILE_DATA>> &m_files;
    QSet<QString> m_visited;
};

} // namespace

CONTENT_DATA::CONTENT_DATA()
    : item(new QStandardItem)
{
}

void CONTENT_DATA::scanContentFiles()
{
    files.clear();
    const QFileInfo entry(path);
    QFile sideFile(sideFilePath(entry));
    if (sideFile.exists() && sideFile.open(QIODevice::ReadOnly))
        description = decodeSideText(sideFile.readAll());

    if (entry.isDir())
        FolderWalk(files).collect(entry.absoluteFilePath(), true);
    else if (entry.isFile())
        files.append(fileRecord(entry.absoluteFilePath(), entry.fileName(), entry.size()));
}

void CONTENT_DATA::collectFolderFiles(const QString &folderPath)
{
    FolderWalk(files).collect(folderPath, false);
}

#include "data/contentdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardItem>
#include <QTextCodec>

namespace {

const QDir::Filters entryFilter
    = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
const QDir::SortFlags entryOrder = QDir::Name | QDir::DirsFirst;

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

QSharedPointer<FILE_DATA> fileRecord(const QFileInfo &file)
{
    auto record = QSharedPointer<FILE_DATA>::create();
    record->path = file.absoluteFilePath();
    record->name = file.fileName();
    record->size = file.size();
    return record;
}

// Walks a folder tree depth-first, folders before files at every level. Each
// real folder is entered once, by its canonical path, so links that point back
// to an ancestor (or twice to the same folder) neither loop nor list a file twice.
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
        if (!folder.isDir() || !enterOnce(folder))
            return;
        const QFileInfoList entries = QDir(folderPath).entryInfoList(entryFilter, entryOrder);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir())
                collect(entry.absoluteFilePath(), false);
            else if (entry.isFile() && !(skipSideFiles && isSideFileName(entry.fileName())))
                m_files.append(fileRecord(entry));
        }
    }

private:
    static bool isSideFileName(const QString &name)
    {
        return name.contains(QLatin1String("info.txt"), Qt::CaseInsensitive);
    }

    bool enterOnce(const QFileInfo &folder)
    {
        const QString real = folder.canonicalFilePath();
        if (real.isEmpty() || m_visited.contains(real))
            return false;
        m_visited.insert(real);
        return true;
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
        files.append(fileRecord(entry));
}

void CONTENT_DATA::collectFolderFiles(const QString &folderPath)
{
    FolderWalk(files).collect(folderPath, false);
}

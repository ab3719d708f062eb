#pragma once

#include "data/contentdata.h"
#include "frame/entryrow.h"
#include "site/wwpaxendocontrol.h"

#include <QStandardItemModel>
#include <QString>

// Registers the files of a folder as one content of the seller logged in on
// control, as the uploader's registration does (its row kept in rows, a
// film's category), so that the engine hands the job to the agent.
inline bool registerContentFolder(wwPaxendoControl &control, QStandardItemModel &rows,
    const QString &folder, const QString &title)
{
    auto content = newContentRecord();
    rows.appendRow(content->item);
    content->path = folder;
    content->title = title;
    content->mainCateName = QStringLiteral("영화");
    content->mainCateCode = QStringLiteral("20");
    content->subCateCode = QStringLiteral("2010");
    content->scanContentFiles();
    return control.registerContent(content);
}

/*
 * Looks for the catalogue by relative path and, only if that fails, beside the program; a miss is
 * logged and returned.
 */
#include "base/qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTranslator>

namespace {

Q_LOGGING_CATEGORY(lcTranslation, "paxendo.translation")

const QString catalogue = QStringLiteral("translations/qt_ko.qm");

} // namespace

bool installQtTranslation(QTranslator &translator)
{
    const bool loaded = translator.load(catalogue)
        || translator.load(QDir(QCoreApplication::applicationDirPath()).filePath(catalogue));
    if (!loaded)
        qCInfo(lcTranslation,
            "no Korean Qt translation under translations/ of the working or "
            "the program folder");
    // The application does not take ownership, so the caller must keep the translator alive.
    QCoreApplication::installTranslator(&translator);
    return loaded;
}

// One program run with one snapshot extraction, as a fresh start of stowline
// makes it:
//
//   snapshotrun EXTRACTOR COUNT FILE...
//
// The files form the entry; every picture tag is printed on a line of its own.

#include "data/contentdata.h"
#include "data/settingskeys.h"
#include "editor/extractsnapshotdialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The same folders as the test that starts it.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    initSettingsStore();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    auto entry = QSharedPointer<CONTENT_DATA>::create();
    for (const QString &path : arguments.mid(3))
        entry->files.append(path, 0);
    ExtractSnapshotDialog dialog(entry, arguments.at(2).toInt());
    dialog.setExtractorPath(arguments.at(1));
    const int result = dialog.exec();
    QTextStream out(stdout);
    for (const QString &tag : dialog.imageTags())
        out << tag << '\n';
    return result == QDialog::Accepted ? 0 : 1;
}

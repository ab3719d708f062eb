// hovlink: the handler of paxendoupload:// URLs.
#include <QApplication>
#include <QSettings>

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Paxendo"));
    QCoreApplication::setApplicationName(QStringLiteral("zezar_ivoduv"));
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    QApplication app(argc, argv);
    return 0;
}

/*
 * Sets the launcher name, the window class and the accessible name through identify(). The last
 * one works by a factory that Qt asks for an object's accessible interface: for the application
 * object it returns one that reads its name from the static string identify() has filled.
 */
#include "frame/desktopidentity.h"

#include <QAccessible>
#include <QAccessibleApplication>
#include <QGuiApplication>

namespace DesktopIdentity {

namespace {

    QString &applicationName()
    {
        static QString name;
        return name;
    }

    // The application as screen readers name it: the program, not the
    // settings store's internal application name.
    class ProductAccessibleApplication : public QAccessibleApplication {
    public:
        QString text(QAccessible::Text t) const override
        {
            return t == QAccessible::Name ? applicationName() : QAccessibleApplication::text(t);
        }
    };

    QAccessibleInterface *accessibleApplication(const QString &, QObject *object)
    {
        // Null leaves other objects to Qt's remaining factories.
        return object == qApp ? new ProductAccessibleApplication : nullptr;
    }

} // namespace

void identify(const QString &desktopFile, const QString &windowClass, const QString &name)
{
    QGuiApplication::setDesktopFileName(desktopFile);
    setWindowClass(windowClass);
    applicationName() = name;
    QAccessible::installFactory(accessibleApplication);
}

} // namespace DesktopIdentity

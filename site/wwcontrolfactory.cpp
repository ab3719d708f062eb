/*
 * Makes the single factory on first use and returns the Paxendo control, cached by site name or
 * new per call. Only the factory's creation is locked; the cache map is not.
 */
#include "site/wwcontrolfactory.h"

#include "site/wwpaxendocontrol.h"

#include <QAtomicPointer>
#include <QMutex>

namespace {

const QString paxendoSite = QStringLiteral("Paxendo");

QMutex factoryMutex;
QAtomicPointer<wwControlFactory> factoryInstance;

} // namespace

wwControlFactory *wwControlFactory::instance()
{
    wwControlFactory *factory = factoryInstance.loadAcquire();
    if (!factory) {
        QMutexLocker lock(&factoryMutex);
        // Another thread may have stored a factory while this one waited for the lock; without
        // this second load two would be made.
        factory = factoryInstance.loadAcquire();
        if (!factory) {
            factory = new wwControlFactory;
            // The release pairs with the acquire of the unlocked load, so a thread that skips the
            // mutex sees a fully constructed object.
            factoryInstance.storeRelease(factory);
        }
    }
    return factory;
}

QSharedPointer<IWWControl> wwControlFactory::control(const QString &siteName, bool shared)
{
    if (siteName != paxendoSite)
        return QSharedPointer<IWWControl>();
    if (shared) {
        const auto cached = m_controls.constFind(siteName);
        if (cached != m_controls.constEnd())
            return *cached;
    }
    // Built from the concrete type, so the last reference deletes the whole object.
    const QSharedPointer<IWWControl> created(new wwPaxendoControl);
    if (shared)
        m_controls.insert(siteName, created);
    return created;
}

QSharedPointer<IWWControl> wwControlFactory::defaultControl()
{
    return control(paxendoSite, true);
}

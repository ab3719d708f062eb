#pragma once

#include "site/iwwcontrol.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>

// Hands out the site controls of the process. Shared controls are cached by
// site name and live as long as the process, as does the factory itself.
class wwControlFactory : public QObject {
    Q_OBJECT

public:
    // The one factory; safe to call from any thread.
    static wwControlFactory *instance();

    // The control of a site ("Paxendo" is the only one; the name compares
    // exactly), shared through the cache or new and unshared; null for any
    // other name. Used on the GUI thread only.
    QSharedPointer<IWWControl> control(const QString &siteName, bool shared);
    // The shared Paxendo control.
    QSharedPointer<IWWControl> defaultControl();

private:
    wwControlFactory() = default;

    QMap<QString, QSharedPointer<IWWControl>> m_controls;
};

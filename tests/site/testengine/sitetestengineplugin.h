#pragma once

#include "site/uploadengineplugin.h"

#include <QObject>

// The test engine under the site engine's class id, in a folder of its own,
// so that a control's registration can be checked call by call.
class SiteTestEnginePlugin : public QObject, public UploadEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UploadEnginePlugin_iid FILE "sitetestengine.json")
    Q_INTERFACES(UploadEnginePlugin)

public:
    QObject *createEngine() override;
};

#pragma once

#include "site/uploadengineplugin.h"

#include <QObject>

// Makes the reference engine available under the upload engine's class id.
class ReferenceEnginePlugin : public QObject, public UploadEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UploadEnginePlugin_iid FILE "referenceengine.json")
    Q_INTERFACES(UploadEnginePlugin)

public:
    QObject *createEngine() override;
};

#pragma once

#include "site/uploadengineplugin.h"

#include <QObject>

// Makes the agent's engine available under the upload engine's class id.
class AgentEnginePlugin : public QObject, public UploadEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UploadEnginePlugin_iid FILE "agentengine.json")
    Q_INTERFACES(UploadEnginePlugin)

public:
    QObject *createEngine() override;
};

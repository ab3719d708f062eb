/*
 * Lets a plugin loader obtain a RecordingEngine through the UploadEnginePlugin interface and its
 * IID.
 */
#pragma once

#include "site/uploadengineplugin.h"

#include <QObject>

class RecordingEnginePlugin : public QObject, public UploadEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UploadEnginePlugin_iid FILE "recordingengine.json")
    Q_INTERFACES(UploadEnginePlugin)

public:
    QObject *createEngine() override;
};

#pragma once

#include <QObject>
#include <QtPlugin>

// What an upload engine plugin offers the host: a fresh engine object per
// control. The plugin's metadata names the class id it answers to
// ({"classId": "{...}"}), so the host can pick it without loading every plugin.
class UploadEnginePlugin {
public:
    virtual ~UploadEnginePlugin() = default;
    // A new engine, owned by the caller. Its slots or invokable methods are
    // the calls the host makes by signature.
    virtual QObject *createEngine() = 0;
};

#define UploadEnginePlugin_iid "wwUpload.UploadEnginePlugin/1.0"
Q_DECLARE_INTERFACE(UploadEnginePlugin, UploadEnginePlugin_iid)

#include "editor/webobject.h"

#include <QMetaMethod>

WebObject::WebObject(QObject *parent)
    : QObject(parent)
{
}

void WebObject::setEditorData(const QString &data)
{
    if (data == m_editorData)
        return;
    m_editorData = data;
    emit editorDataChanged(data);
}

void WebObject::setInsertEditorData(const QString &data)
{
    if (data == m_insertEditorData)
        return;
    m_insertEditorData = data;
    emit insertEditorDataChanged(data);
}

void WebObject::openPhotoUpload()
{
    emit fireOpenImageUploadWindow();
}

// The web channel connects to the signal when the page takes the object; a
// push made before that never reaches the page, so the hosting view is told
// and can push again. Told once the connection is made, from the event loop.
void WebObject::connectNotify(const QMetaMethod &signal)
{
    if (m_pageConnected || signal != QMetaMethod::fromSignal(&WebObject::editorDataChanged))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_pageConnected)
                return;
            m_pageConnected = true;
            emit firePageConnected();
        },
        Qt::QueuedConnection);
}

#pragma once

#include <QObject>
#include <QString>

// The object that the editor page takes from the web channel as "webObj".
// The program pushes HTML to the page through its first two signals and
// learns through the third that the page's user asked for pictures.
class WebObject : public QObject {
    Q_OBJECT
    // Left to the page: it may read and write them; the program never reads them.
    // A write emits the property's change signal below, but the signals are not
    // declared as NOTIFY: the web channel holds notify signals back and sends
    // them in batches, so a push would reach the page after a read that follows
    // it, and the read would store the previous entry's text. Plain signals go
    // out at once, in order with the reads.
    Q_PROPERTY(QString editorData READ editorData WRITE setEditorData)
    Q_PROPERTY(QString insertEditorData READ insertEditorData WRITE setInsertEditorData)

public:
    explicit WebObject(QObject *parent = nullptr);

    QString editorData() const { return m_editorData; }
    void setEditorData(const QString &data);
    QString insertEditorData() const { return m_insertEditorData; }
    void setInsertEditorData(const QString &data);

    // True once a page listens to editorDataChanged, so a push reaches it.
    bool isPageConnected() const { return m_pageConnected; }

signals:
    // The page replaces its whole content with data1.
    void editorDataChanged(QString data1);
    // The page inserts data2 at its caret.
    void insertEditorDataChanged(QString data2);
    void fireOpenImageUploadWindow();
    // A page has just connected to editorDataChanged; pushes made before were lost.
    void firePageConnected();

public slots:
    void openPhotoUpload();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    QString m_editorData;
    QString m_insertEditorData;
    bool m_pageConnected = false;
};

#pragma once

#include "editor/webobject.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

class DeferredWidget;
class QWebChannel;

// The link between a hosting view and the site's editor page in its web
// view: loads the page, publishes the WebObject as "webObj" and carries the
// four exchanges (replace, insert at the caret, read, picture request). The
// object and the channel exist from the start; the view may come later, when
// the hosting view is first shown.
class WebEditorBridge : public QObject {
    Q_OBJECT

public:
    // What a read of the page gave: ok is false when the page could not be
    // read (not loaded, not connected yet, no getEditorData(), a result that
    // is not text, no answer in time), so an empty html means an empty editor
    // only when ok is true.
    struct Read {
        bool ok = false;
        QString html;
    };
    using ReadCallback = std::function<void(const Read &)>;

    // The page address: plain http on the site's web host.
    static QUrl pageAddress();
    // The markup an empty editor paragraph leaves, which is never stored.
    static QString withoutEmptyParagraphs(QString html);

    // Without a view until attachView(). The channel's parent is host, the
    // hosting view.
    explicit WebEditorBridge(QObject *host);
    // Attaches view at once.
    WebEditorBridge(QWebEngineView *view, QObject *host);
    ~WebEditorBridge() override;

    // Loads the page into view and installs the channel in the same turn of
    // the event loop; once per bridge.
    void attachView(QWebEngineView *view);
    // Attaches the web view that slot builds, when it builds it.
    void attachWhenBuilt(DeferredWidget *slot);

    WebObject *webObject() const { return m_object.get(); }
    QWebChannel *channel() const { return m_channel; }
    QWebEngineView *view() const { return m_view; }
    // The page has taken "webObj" and listens to the pushes.
    bool isPageConnected() const { return m_object->isPageConnected(); }

    // Replaces the whole content of the page's editor ("" empties it).
    void replaceContent(const QString &html);
    // Inserts at the editor's caret.
    void insertAtCaret(const QString &html);
    // Reads the editor's content; the callback runs from the event loop.
    void read(const ReadCallback &callback);
    // Reads and waits for the answer in a nested event loop, at most
    // readTimeoutMs(); a read without an answer by then has failed.
    Read readNow();

    int readTimeoutMs() const { return m_readTimeoutMs; }
    void setReadTimeoutMs(int ms) { m_readTimeoutMs = ms; }

    // Grows with every push and every insertion, and whenever a key, a mouse
    // button, an input method, a touch or a drop reaches the view: while it
    // stays the same, the page still shows what the last push gave it.
    quint64 changeCount() const { return m_changeCount; }

signals:
    // The page connected after pushes were made that it never saw.
    void firePageConnected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchInput(QObject *object);

    QPointer<QWebEngineView> m_view;
    std::unique_ptr<WebObject> m_object;
    QWebChannel *m_channel;
    int m_readTimeoutMs = 10000;
    quint64 m_changeCount = 0;
};

#include "editor/webeditorbridge.h"

#include "data/siteconfig.h"
#include "editor/loadfailurenotice.h"
#include "frame/deferredwidget.h"

#include <QChildEvent>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const char *const readScript = "getEditorData();";

} // namespace

QUrl WebEditorBridge::pageAddress()
{
    return SiteConfig::current().url(
        SiteConfig::Host::WebPage, QStringLiteral("/contents/uploadEditor.html"));
}

QString WebEditorBridge::withoutEmptyParagraphs(QString html)
{
    return html.remove(QStringLiteral("<p><br></p>"), Qt::CaseSensitive);
}

WebEditorBridge::WebEditorBridge(QObject *host)
    : QObject(host)
    , m_object(std::make_unique<WebObject>())
    , m_channel(new QWebChannel(host))
{
    m_channel->registerObject(QStringLiteral("webObj"), m_object.get());
    connect(
        m_object.get(), &WebObject::firePageConnected, this, &WebEditorBridge::firePageConnected);
}

WebEditorBridge::WebEditorBridge(QWebEngineView *view, QObject *host)
    : WebEditorBridge(host)
{
    attachView(view);
}

void WebEditorBridge::attachView(QWebEngineView *view)
{
    if (m_view)
        return;
    m_view = view;
    // A file dropped on the editor must never navigate away from the page.
    view->setAcceptDrops(false);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    LoadFailureNotice::attach(view);
    watchInput(view);
    view->load(pageAddress());
    view->page()->setWebChannel(m_channel);
}

void WebEditorBridge::attachWhenBuilt(DeferredWidget *slot)
{
    connect(slot, &DeferredWidget::fireBuilt, this,
        [this](QWidget *view) { attachView(static_cast<QWebEngineView *>(view)); });
}

// The page's own widget, which takes the keys and the mouse, is a child that
// the view makes when its page starts and may make again.
void WebEditorBridge::watchInput(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

bool WebEditorBridge::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_view) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::Drop:
        ++m_changeCount;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

WebEditorBridge::~WebEditorBridge()
{
    m_channel->deregisterObject(m_object.get());
}

void WebEditorBridge::replaceContent(const QString &html)
{
    ++m_changeCount;
    emit m_object->editorDataChanged(html);
}

void WebEditorBridge::insertAtCaret(const QString &html)
{
    ++m_changeCount;
    emit m_object->insertEditorDataChanged(html);
}

void WebEditorBridge::read(const ReadCallback &callback)
{
    if (!m_view || !isPageConnected()) {
        // Not read from the page at all: the editor there never got its content.
        QTimer::singleShot(0, this, [callback] { callback(Read()); });
        return;
    }
    m_view->page()->runJavaScript(QLatin1String(readScript), [callback](const QVariant &result) {
        Read read;
        // An unloaded page or one without getEditorData() gives an invalid
        // result; anything but text is no editor content either.
        read.ok = result.isValid() && result.userType() == QMetaType::QString;
        if (read.ok)
            read.html = result.toString();
        callback(read);
    });
}

WebEditorBridge::Read WebEditorBridge::readNow()
{
    if (!m_view || !isPageConnected())
        return Read();
    // Shared with the callback, which may come after the wait has given up.
    struct Wait {
        Read read;
        QEventLoop loop;
        bool answered = false;
    };
    auto wait = std::make_shared<Wait>();
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &wait->loop, &QEventLoop::quit);
    read([wait](const Read &read) {
        if (wait->answered)
            return;
        wait->answered = true;
        wait->read = read;
        wait->loop.quit();
    });
    limit.start(m_readTimeoutMs);
    wait->loop.exec();
    wait->answered = true;
    return wait->read;
}

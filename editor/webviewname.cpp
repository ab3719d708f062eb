#include "editor/webviewname.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

namespace {

// Names the view's focus proxy, the page's widget, each time one comes.
class PageWidgetNamer : public QObject {
public:
    explicit PageWidgetNamer(QWebEngineView *view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
        name();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The view makes its page's widget its focus proxy after adding it.
        if (watched == m_view && event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, &PageWidgetNamer::name);
        return QObject::eventFilter(watched, event);
    }

private:
    void name()
    {
        if (QWidget *page = m_view->focusProxy())
            page->setAccessibleName(m_view->accessibleName());
    }

    QWebEngineView *m_view;
};

} // namespace

void nameWebView(QWebEngineView *view, const QString &name)
{
    view->setAccessibleName(name);
    new PageWidgetNamer(view);
}

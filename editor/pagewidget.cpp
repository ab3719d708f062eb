/*
 * Watches a web view for added children and hands its current focus proxy to a callback after
 * each, as well as once at the start.
 */
#include "editor/pagewidget.h"

#include <QEvent>
#include <QTimer>
#include <QWebEngineView>

namespace {

class PageWidgetWatch : public QObject {
public:
    PageWidgetWatch(QWebEngineView *view, std::function<void(QWidget *)> apply)
        : QObject(view)
        , m_view(view)
        , m_apply(std::move(apply))
    {
        view->installEventFilter(this);
        applyToPage();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The view makes its page's widget its focus proxy after adding it.
        if (watched == m_view && event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, &PageWidgetWatch::applyToPage);
        // The event is only observed here; the view still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    void applyToPage()
    {
        // The view may have no page widget yet; the next added child gives another chance.
        if (QWidget *page = m_view->focusProxy())
            m_apply(page);
    }

    QWebEngineView *m_view;
    std::function<void(QWidget *)> m_apply;
};

} // namespace

void onEachPageWidget(QWebEngineView *view, std::function<void(QWidget *page)> apply)
{
    // Owned by the view, so it ends with it and no pointer needs keeping.
    new PageWidgetWatch(view, std::move(apply));
}

void keepPageOutOfTabChain(QWebEngineView *view)
{
    onEachPageWidget(view, [](QWidget *page) { page->setFocusPolicy(Qt::ClickFocus); });
}

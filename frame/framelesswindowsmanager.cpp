/*
 * Makes a window frameless and keeps its mouse settings in a FramelessWindowFilter attached to
 * that window, so this class holds no list of windows. The setters look the filter up through the
 * window and therefore work only after addWindow; before it, or for a null window, they log a
 * warning and change nothing.
 */
#include "frame/framelesswindowsmanager.h"

#include "frame/framelesswindowfilter.h"
#include "frame/framelog.h"

#include <QWidget>

namespace {

FramelessWindowFilter *registeredFilter(QWindow *window, const char *caller)
{
    FramelessWindowFilter *filter = window ? FramelessWindowFilter::of(window) : nullptr;
    if (!filter)
        qCWarning(lcFrame, "FramelessWindowsManager::%s: the window was not added", caller);
    return filter;
}

} // namespace

void FramelessWindowsManager::addWindow(QWindow *window)
{
    if (!window || FramelessWindowFilter::of(window))
        return;
    window->setFlags(window->flags() | Qt::FramelessWindowHint);
    // Keep the widget's own record of its flags true without recreating it.
    if (QWidget *widget = QWidget::find(window->winId()))
        widget->overrideWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    // The filter's constructor makes it a child of the window, which later deletes it; of() finds
    // that child when addWindow is called again.
    new FramelessWindowFilter(window);
}

void FramelessWindowsManager::setHitTestVisible(QWindow *window, QObject *object, bool visible)
{
    if (FramelessWindowFilter *filter = registeredFilter(window, "setHitTestVisible"))
        filter->setHitTestVisible(object, visible);
}

void FramelessWindowsManager::setTitleBarHeight(QWindow *window, int height)
{
    if (FramelessWindowFilter *filter = registeredFilter(window, "setTitleBarHeight"))
        filter->setTitleBarHeight(height);
}

/*
 * Gives page widgets the view's accessible name, read when the callback runs, not captured
 * beforehand.
 */
#include "editor/webviewname.h"

#include "editor/pagewidget.h"

#include <QWebEngineView>

void nameWebView(QWebEngineView *view, const QString &name)
{
    view->setAccessibleName(name);
    onEachPageWidget(
        view, [view](QWidget *page) { page->setAccessibleName(view->accessibleName()); });
}

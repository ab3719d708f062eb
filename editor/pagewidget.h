#pragma once

#include <functional>

class QWebEngineView;
class QWidget;

// Does apply to a web view's page widget (its focus proxy, the widget that
// takes the keyboard for the page) now, if there is one, and to each one the
// view makes later: it makes a new one whenever a page starts.
void onEachPageWidget(QWebEngineView *view, std::function<void(QWidget *page)> apply);

// Makes the view's page no stop of Tab, for a page that is only looked at (a
// banner, a preview): a screen reader reads nothing of a page made before
// accessibility came on, so the keyboard focus would vanish into it unseen.
// A click still gives the page the focus.
void keepPageOutOfTabChain(QWebEngineView *view);

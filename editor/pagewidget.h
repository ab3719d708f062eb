#pragma once

#include <functional>

class QWebEngineView;
class QWidget;

// Does apply to a web view's page widget (its focus proxy, the widget that
// takes the keyboard for the page) now, if there is one, and to each one the
// view makes later: it makes a new one whenever a page starts.
void onEachPageWidget(QWebEngineView *view, std::function<void(QWidget *page)> apply);

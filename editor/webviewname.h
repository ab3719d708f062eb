#pragma once

class QString;
class QWebEngineView;

// Names an embedded view for screen readers: the view and the page's own
// widget inside it, which takes the focus and which the view makes anew
// whenever a page starts. Without it a screen reader meets an unnamed
// control when Tab reaches the view.
void nameWebView(QWebEngineView *view, const QString &name);

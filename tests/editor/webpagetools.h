#pragma once

#include <QString>
#include <QVariant>

namespace sitesim {
class Server;
}
class QWebEnginePage;
class QWebEngineView;

// What the editor tests do inside a page, as a user or as the page itself.
namespace WebPageTools {

// The result of a script, waited for (invalid when no answer came in time).
QVariant evaluate(QWebEnginePage *page, const QString &script);
// A real mouse click on the centre of the first element matching selector.
bool click(QWebEngineView *view, const QString &selector);
// Selects the editor's text from its first to its last character, as a drag would.
bool selectEditorText(QWebEnginePage *page);
// Puts the caret after the given number of characters of the editor's first text.
bool placeCaret(QWebEnginePage *page, int offset);
// Serves the named test page of tests/editor/pages as the editor page, or
// a 404 answer for an empty name, until the server forgets the script.
void scriptEditorPage(sitesim::Server &server, const QString &name);

} // namespace WebPageTools

/*
 * Runs scripts and mouse clicks against a web page and blocks the test until the page has
 * answered. The script helpers go through evaluate(), which makes the asynchronous runJavaScript()
 * synchronous with a nested event loop; click() uses it to find a point, then sends mouse events
 * to the widget that takes the view's input. The two editor helpers work on the text nodes below
 * the element with the id "editor".
 */
#include "tests/editor/webpagetools.h"

#include "tools/sitesim/sitesim.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace WebPageTools {

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    // Shared with the callback, whose copy keeps the loop and the result alive if the answer comes
    // after the timeout, when this function has already returned.
    struct Wait {
        QVariant result;
        QEventLoop loop;
        bool done = false;
    };
    auto wait = std::make_shared<Wait>();
    page->runJavaScript(script, [wait](const QVariant &result) {
        wait->result = result;
        wait->done = true;
        wait->loop.quit();
    });
    // A quit() before exec() has no effect, so if the callback has already run, entering the loop
    // would wait for the whole ten seconds.
    if (!wait->done) {
        QTimer::singleShot(10000, &wait->loop, &QEventLoop::quit);
        wait->loop.exec();
    }
    return wait->result;
}

bool click(QWebEngineView *view, const QString &selector)
{
    // Input reaches the page later than scripts do, so an element that an
    // earlier click shows may still be hidden: wait until it has a size.
    const QString script
        = QStringLiteral("(function () { var e = document.querySelector('%1');"
                         " if (!e) return null; var r = e.getBoundingClientRect();"
                         " if (r.width === 0 || r.height === 0) return null;"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
              .arg(selector);
    QVariantList centre;
    QElapsedTimer clock;
    clock.start();
    // A script result of null becomes an empty list, which means "try again". The limit is checked
    // only between scripts, so a slow one can exceed it.
    while (centre.size() != 2 && clock.elapsed() < 5000) {
        centre = evaluate(view->page(), script).toList();
        if (centre.size() != 2)
            QTest::qWait(20);
    }
    QWidget *target = view->focusProxy();
    if (centre.size() != 2 || !target)
        return false;
    // The script's viewport coordinates serve as widget coordinates. A left edge of 10 and a width
    // of 25 give 22.5, rounded to 23.
    const QPoint point(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble()));
    QTest::mouseMove(target, point);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

bool selectEditorText(QWebEnginePage *page)
{
    return evaluate(page,
        QStringLiteral("(function () { var e = document.getElementById('editor'); e.focus();"
                       " var w = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);"
                       " var first = w.nextNode(), last = first;"
                       " for (var t = first; t; t = w.nextNode()) last = t;"
                       " if (!first) return false;"
                       " var r = document.createRange(); r.setStart(first, 0);"
                       " r.setEnd(last, last.length);"
                       " var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                       " return !s.isCollapsed; })()"))
        .toBool();
}

bool placeCaret(QWebEnginePage *page, int offset)
{
    // Only the first text node counts: an offset beyond its length makes setStart() throw, and the
    // missing result reads as false.
    return evaluate(page,
        QStringLiteral("(function () { var e = document.getElementById('editor'); e.focus();"
                       " var w = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);"
                       " var t = w.nextNode(); if (!t) return false;"
                       " var r = document.createRange(); r.setStart(t, %1); r.collapse(true);"
                       " var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                       " return true; })()")
            .arg(offset))
        .toBool();
}

void scriptEditorPage(sitesim::Server &server, const QString &name)
{
    const QByteArray path = "/contents/uploadEditor.html";
    QFile file(QStringLiteral(PAXENDO_SOURCE_DIR "/tests/editor/pages/") + name);
    // A file that cannot be opened gives the same 404 as an empty name.
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        server.answer(path, sitesim::Answer::text("not here", 404));
    else
        server.answer(path, sitesim::Answer::text(file.readAll()));
}

} // namespace WebPageTools

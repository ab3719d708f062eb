/*
 * Feeds htmlText() small pieces of markup and compares the plain text it returns, one row for each
 * rule: what is hidden, what parts words, what joins them and how references are decoded. The
 * guiless main creates no GUI application.
 */
#include "site/htmltext.h"

#include <QTest>

// The text of the site's short HTML answers, read without QtGui. The rows
// give what QtGui's text document gave for the same input (toPlainText() and
// simplified()), where the two agree.
class tst_HtmlText : public QObject {
    Q_OBJECT

private slots:
    void textOfAnswer_data();
    void textOfAnswer();
};

void tst_HtmlText::textOfAnswer_data()
{
    // The plain literals in the rows are turned into QString from UTF-8 by QTest, so the columns
    // must stay QString.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain answer") << "http://h/p.jpg^n^1x2x3x4"
                                  << "http://h/p.jpg^n^1x2x3x4";
    QTest::newRow("inside a page") << "<html><body>http://h/p.jpg^n^1x2x3x4</body></html>"
                                   << "http://h/p.jpg^n^1x2x3x4";
    QTest::newRow("head, title and style hidden")
        << "<html><head><title>T</title><style>p{}</style></head>"
           "<body><p>a^b</p><p>c</p></body></html>"
        << "a^b c";
    QTest::newRow("script hidden") << "<script>var x = 1;</script>shown"
                                   << "shown";
    // Unlike a block or a line break, a comment leaves no space behind.
    QTest::newRow("comment hidden") << "a<!-- hidden -->b"
                                    << "ab";
    QTest::newRow("inline tags join") << "a<b>b</b>c<span>d</span><a href=\"x\">e</a>"
                                      << "abcde";
    QTest::newRow("line break parts") << "a<br>b<br/>c"
                                      << "a b c";
    // Tag names match without case, and table cells part words like blocks do.
    QTest::newRow("blocks part") << "<div>a</div><DIV>b</DIV><td>1</td><td>2</td>"
                                 << "a b 1 2";
    // An item that is never closed still ends where the next one begins.
    QTest::newRow("list items") << "<ul><li>one<li>two</ul>"
                                << "one two";
    QTest::newRow("declarations dropped") << "<!DOCTYPE html><?xml version=\"1.0\"?>q"
                                          << "q";
    // The decoded <p> stays in the text, so references must be decoded after the tags are taken
    // out, not before.
    QTest::newRow("references decoded") << "a&quot;b&amp;c&apos;&lt;p&gt;x&nbsp;y"
                                        << "a\"b&c'<p>x y";
    // 54620 is decimal and AE00 hexadecimal; both notations give one syllable each.
    QTest::newRow("numeric references") << "&#54620;&#xAE00;"
                                        << "한글";
    QTest::newRow("white space collapsed") << "\n  p.jpg^n^1x2x3x4 \t\r\n"
                                           << "p.jpg^n^1x2x3x4";
    QTest::newRow("Korean page") << "<html><body>업로드 실패</body></html>"
                                 << "업로드 실패";
    QTest::newRow("JSON stays") << "{\"url\":\"p.jpg\"}"
                                << "{\"url\":\"p.jpg\"}";
    QTest::newRow("empty") << QString() << QString();
}

void tst_HtmlText::textOfAnswer()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(htmlText(html), text);
}

QTEST_GUILESS_MAIN(tst_HtmlText)
#include "tst_htmltext.moc"

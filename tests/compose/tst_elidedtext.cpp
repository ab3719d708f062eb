/*
 * Checks elidedText() against the font's own measurements at every pixel width from 0 to just past
 * the full text. Each result falls into one of three cases: the whole text, nothing, or a start of
 * the text followed by three full stops.
 */
#include "compose/elidedtext.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

// A text cut to a width: whole when it fits, else a start of it and three
// full stops, never wider than the width, at every width.
class tst_ElidedText : public QObject {
    Q_OBJECT

private slots:
    void fitsAtEveryWidth_data();
    void fitsAtEveryWidth();
};

void tst_ElidedText::fitsAtEveryWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << QStringLiteral("a-very-long-file-name-of-an-episode.mp4");
    QTest::newRow("korean") << QStringLiteral("아주 긴 제목의 영화 파일 이름입니다");
    QTest::newRow("narrow letters") << QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii");
    // Each of the three leading characters takes two UTF-16 units, so a cut by units could split
    // one in half.
    QTest::newRow("outside the basic plane")
        << QString::fromUtf8("\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC 영화");
}

void tst_ElidedText::fitsAtEveryWidth()
{
    QFETCH(QString, text);
    const QFontMetrics metrics(QGuiApplication::font());
    const int whole = metrics.horizontalAdvance(text);
    const int marker = metrics.horizontalAdvance(QStringLiteral("..."));
    // Going two pixels past the full width also covers the exact fit and the widths beyond it.
    for (int width = 0; width <= whole + 2; ++width) {
        const QString shown = elidedText(metrics, text, width);
        const QString at = QStringLiteral("at width %1: \"%2\"").arg(width).arg(shown);
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(at));
        QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(at));
        if (width >= whole) {
            QCOMPARE(shown, text);
            continue;
        }
        // Where not even the three full stops fit, the result must be empty.
        if (width < marker) {
            QVERIFY2(shown.isEmpty(), qPrintable(at));
            continue;
        }
        QVERIFY2(shown.endsWith(QLatin1String("...")), qPrintable(at));
        const QString start = shown.chopped(3);
        QVERIFY2(text.startsWith(start), qPrintable(at));
        QVERIFY2(start.isEmpty() || !start.back().isHighSurrogate(), qPrintable(at));
        // Nothing more of the text would have fitted.
        const int next = start.size() + (text.at(start.size()).isHighSurrogate() ? 2 : 1);
        // The next character counts as two units if it is a surrogate pair. The last character is
        // exempt, as adding it would give the whole text.
        QVERIFY2(metrics.horizontalAdvance(text.left(next) + QStringLiteral("...")) > width
                || next >= text.size(),
            qPrintable(at));
    }
}

QTEST_MAIN(tst_ElidedText)
#include "tst_elidedtext.moc"

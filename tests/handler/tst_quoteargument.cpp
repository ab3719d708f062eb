#include "handler/handlercommandline.h"
#include "handler/quoteargument.h"

#include <QTest>

class tst_QuoteArgument : public QObject {
    Q_OBJECT

private slots:
    void quoteArgument_data();
    void quoteArgument();
    void updaterParameters_data();
    void updaterParameters();
};

void tst_QuoteArgument::quoteArgument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("url") << QStringLiteral("paxendoupload://resume?item=7&user=a")
                         << QStringLiteral("paxendoupload://resume?item=7&user=a");
    QTest::newRow("backslashes without need of quotes")
        << QStringLiteral("C:\\dir\\") << QStringLiteral("C:\\dir\\");
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("space") << QStringLiteral("a b") << QStringLiteral("\"a b\"");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("\"a\tb\"");
    QTest::newRow("korean with space")
        << QStringLiteral("영화 파일") << QStringLiteral("\"영화 파일\"");
    QTest::newRow("embedded quotes")
        << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \\\"hi\\\"\"");
    QTest::newRow("quote alone needs quoting")
        << QStringLiteral("a\"b") << QStringLiteral("\"a\\\"b\"");
    QTest::newRow("backslash before quote")
        << QStringLiteral("a\\\"b") << QStringLiteral("\"a\\\\\\\"b\"");
    QTest::newRow("two backslashes before quote")
        << QStringLiteral("a\\\\\"b") << QStringLiteral("\"a\\\\\\\\\\\"b\"");
    QTest::newRow("inner backslashes kept single")
        << QStringLiteral("C:\\My Files\\x") << QStringLiteral("\"C:\\My Files\\x\"");
    QTest::newRow("trailing backslash doubled")
        << QStringLiteral("C:\\My Files\\") << QStringLiteral("\"C:\\My Files\\\\\"");
    QTest::newRow("trailing backslashes doubled")
        << QStringLiteral("a b\\\\") << QStringLiteral("\"a b\\\\\\\\\"");
}

void tst_QuoteArgument::quoteArgument()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(::quoteArgument(text), quoted);
}

void tst_QuoteArgument::updaterParameters_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("parameters");

    QTest::newRow("no arguments") << QStringList() << QStringLiteral("/WEB");
    QTest::newRow("resume url") << QStringList { QStringLiteral("paxendoupload://resume?item=7") }
                                << QStringLiteral("/WEB paxendoupload://resume?item=7");
    QTest::newRow("each argument quoted on its own") << QStringList {
        QStringLiteral("paxendoupload://resume?item=7"), QStringLiteral("a b"), QString()
    } << QStringLiteral("/WEB paxendoupload://resume?item=7 \"a b\" \"\"");
}

void tst_QuoteArgument::updaterParameters()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, parameters);
    QCOMPARE(::updaterParameters(arguments), parameters);
}

QTEST_GUILESS_MAIN(tst_QuoteArgument)
#include "tst_quoteargument.moc"

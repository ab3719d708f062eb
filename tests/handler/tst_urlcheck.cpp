#include "handler/urlcheck.h"

#include <QTest>

namespace {

const QString demoUrl = QStringLiteral("paxendoupload://resume?user=demo&userpw=k3y&item=9001");

QString urlOfLength(int length)
{
    const QString url = demoUrl + QLatin1String("&pad=");
    return url + QString(length - url.size(), QLatin1Char('x'));
}

QString withValue(const QString &value)
{
    return QStringLiteral("paxendoupload://resume?user=bob&userpw=k3y&item=") + value;
}

} // namespace

// The check of a command-line URL before hovlink does anything with it.
class tst_UrlCheck : public QObject {
    Q_OBJECT

private slots:
    void urlRefusal_data();
    void urlRefusal();
};

void tst_UrlCheck::urlRefusal_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("reason"); // empty: accepted

    const QString otherScheme = QStringLiteral("paxendoupload:// URL만 처리합니다");
    const QString malformed = QStringLiteral("URL 형식이 올바르지 않습니다");
    const QString controlCharacter = QStringLiteral("URL에 제어 문자가 있습니다");
    QTest::newRow("the demo URL") << demoUrl << QString();
    QTest::newRow("longest accepted") << urlOfLength(4096) << QString();
    QTest::newRow("encoded Korean") << withValue(QStringLiteral("%ED%95%9C")) << QString();
    QTest::newRow("https") << QStringLiteral("https://resume?user=bob&userpw=k3y&item=7")
                           << otherScheme;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << otherScheme;
    QTest::newRow("no scheme") << QStringLiteral("resume?user=bob&userpw=k3y") << otherScheme;
    QTest::newRow("empty") << QString() << malformed;
    QTest::newRow("one character too long")
        << urlOfLength(4097) << QStringLiteral("URL이 너무 깁니다 (4097자, 최대 4096자)");
    QTest::newRow("line feed") << withValue(QStringLiteral("7\n[resume] forged"))
                               << controlCharacter;
    QTest::newRow("tab") << withValue(QStringLiteral("7\t8")) << controlCharacter;
    QTest::newRow("delete") << withValue(QStringLiteral("7\x7f")) << controlCharacter;
    QTest::newRow("C1 control") << withValue(QStringLiteral("7\u0085")) << controlCharacter;
    QTest::newRow("encoded line feed") << withValue(QStringLiteral("7%0A8")) << controlCharacter;
    QTest::newRow("encoded nul in a key")
        << QStringLiteral("paxendoupload://resume?user=bob&userpw=k3y&it%00em=7")
        << controlCharacter;
    QTest::newRow("encoded escape in the path")
        << QStringLiteral("paxendoupload://resume/a%1Bb?user=bob&userpw=k3y&item=7")
        << controlCharacter;
    QTest::newRow("encoded escape in the action")
        << QStringLiteral("paxendoupload://res%1Bume?user=bob&userpw=k3y&item=7") << malformed;
    QTest::newRow("invalid host") << QStringLiteral(
        "paxendoupload://[resume?user=bob&userpw=k3y&item=7")
                                  << malformed;
}

// The reason never repeats the argument (it reaches the log).
void tst_UrlCheck::urlRefusal()
{
    QFETCH(QString, argument);
    QFETCH(QString, reason);

    const QString refusal = ::urlRefusal(argument);

    QCOMPARE(refusal, reason);
    QVERIFY(!refusal.contains(QLatin1String("k3y")));
}

QTEST_GUILESS_MAIN(tst_UrlCheck)
#include "tst_urlcheck.moc"

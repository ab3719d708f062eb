#include "site/syncrequest.h"

#include <QTest>

// The site's EUC-KR text, apart from any exchange. The binary links the site
// library without widgets, the request functions and the network layer with
// it, and loads no QtGui (tst_euckrtext_loads_no_qtgui).
class tst_EucKrText : public QObject {
    Q_OBJECT

private slots:
    void percentEncodeEucKr_data();
    void percentEncodeEucKr();
    void decodeEucKrReadsKorean();
};

void tst_EucKrText::percentEncodeEucKr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("space and plus") << QStringLiteral("a b+c") << QStringLiteral("a%20b%2bc");
    QTest::newRow("path kept") << QStringLiteral("C:\\dir/x.jpg")
                               << QStringLiteral("C:\\dir/x.jpg");
    QTest::newRow("syllable") << QStringLiteral("한") << QStringLiteral("%c7%d1");
    QTest::newRow("kept punctuation")
        << QStringLiteral("a@b.c-d_e:f") << QStringLiteral("a@b.c-d_e:f");
    QTest::newRow("form characters")
        << QStringLiteral("&=%?#") << QStringLiteral("%26%3d%25%3f%23");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("mixed") << QStringLiteral("영화 2") << QStringLiteral("%bf%b5%c8%ad%202");
}

void tst_EucKrText::percentEncodeEucKr()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(::percentEncodeEucKr(text), encoded);
}

void tst_EucKrText::decodeEucKrReadsKorean()
{
    QCOMPARE(decodeEucKr(QByteArray("\xc7\xd1\xb1\xdb abc")), QStringLiteral("한글 abc"));
    QCOMPARE(decodeEucKr(QByteArray()), QString());
}

QTEST_GUILESS_MAIN(tst_EucKrText)
#include "tst_euckrtext.moc"

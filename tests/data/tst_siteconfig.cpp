/*
 * Writes small configuration texts to a temporary site.conf, has SiteConfig reload them and
 * compares the values it then returns. The path comes from an environment variable that
 * initTestCase() sets, so it must run before write() asks SiteConfig for the file path. Since
 * current() is shared by the whole process, every test writes its own text first. The last test
 * also replaces the process-wide message handler and logging rules and puts them back before it
 * checks anything.
 */
#include "data/siteconfig.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

// site.conf read from a real file: every value as it is written.
class tst_SiteConfig : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void valuesAreReadAsWritten_data();
    void valuesAreReadAsWritten();
    void pathsAreTakenBesideTheFile();
    void leftOutLinesAreToldInTheDataCategory();

private:
    bool write(const QByteArray &text);

    QTemporaryDir m_dir;
};

void tst_SiteConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("PAXENDO_SITE_CONF", QFile::encodeName(m_dir.filePath(QStringLiteral("site.conf"))));
}

// Replaces the whole file and reloads it; a failed open or a short write gives false, and the
// configuration then stays as it was. The file is closed before the reload so that buffered text
// has reached the disk.
bool tst_SiteConfig::write(const QByteArray &text)
{
    QFile file(SiteConfig::filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    SiteConfig::reload();
    return true;
}

void tst_SiteConfig::valuesAreReadAsWritten_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("resume");
    QTest::newRow("comma") << QByteArray("resume=http://h.test/r,1") << "http://h.test/r,1";
    QTest::newRow("comment after it")
        << QByteArray("resume=http://h.test/r  ; the resume host") << "http://h.test/r";
    // Inside quotes the semicolon belongs to the value, unlike in the row above, where it starts a
    // comment.
    QTest::newRow("quoted, with comma and semicolon")
        << QByteArray("resume=\"http://h.test/a,b;c\"") << "http://h.test/a,b;c";
    QTest::newRow("spaces and a line end of Windows")
        << QByteArray("  resume = http://h.test/x,y  \r") << "http://h.test/x,y";
    QTest::newRow("trailing slashes") << QByteArray("resume=http://h.test//") << "http://h.test";
    // The line is commented out, so the built-in address must be returned.
    QTest::newRow("absent") << QByteArray("; resume=http://h.test") << "https://stage.paxendo.com";
}

void tst_SiteConfig::valuesAreReadAsWritten()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, resume);
    // The tested line stands between other settings, so a parser that swallows too much or too
    // little would also spoil the web host.
    QVERIFY(write("[network]\ntimeout_ms=1234\n[hosts]\n" + line + "\nweb=https://w.test\n"));
    QCOMPARE(SiteConfig::current().base(SiteConfig::Host::Resume), resume);
    // The lines around it are read as before.
    QCOMPARE(SiteConfig::current().base(SiteConfig::Host::Web), QStringLiteral("https://w.test"));
    QCOMPARE(SiteConfig::current().transferTimeoutMs(), 1234);
}

void tst_SiteConfig::pathsAreTakenBesideTheFile()
{
    QVERIFY(write("[network]\nca_certificate=certs/ca,1.pem\n[engine]\nfolder=/opt/e\n"));
    // A relative path is taken from the folder of site.conf, while the absolute engine folder
    // below is kept as given.
    QCOMPARE(SiteConfig::current().caCertificateFile(),
        m_dir.filePath(QStringLiteral("certs/ca,1.pem")));
    QCOMPARE(SiteConfig::current().engineFolder(), QStringLiteral("/opt/e"));
}

namespace {

struct Message {
    QtMsgType type;
    QString category;
    QString text;
};
// Filled by catchMessage(), which has to be a plain function and so cannot reach members of the
// test.
QList<Message> caught;

void catchMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    caught.append({ type, QString::fromLatin1(context.category), text });
}

} // namespace

// A line that is not "key=value" is told as a warning of data/'s category,
// which a logging rule can silence alone.
void tst_SiteConfig::leftOutLinesAreToldInTheDataCategory()
{
    caught.clear();
    const QtMessageHandler previous = qInstallMessageHandler(catchMessage);
    const bool written = write("[hosts]\nnot a pair\n");
    // With the rule set, the second write must add no message, which is why one is expected after
    // two bad texts.
    QLoggingCategory::setFilterRules(QStringLiteral("paxendo.data.warning=false"));
    const bool rewritten = write("[hosts]\nnot a pair either\n");
    QLoggingCategory::setFilterRules(QString());
    // Restored before the first check, because a failing QVERIFY returns at once and would leave
    // the handler installed.
    qInstallMessageHandler(previous);

    QVERIFY(written && rewritten);
    QCOMPARE(caught.size(), 1);
    QCOMPARE(caught.first().type, QtWarningMsg);
    QCOMPARE(caught.first().category, QStringLiteral("paxendo.data"));
    QVERIFY2(
        caught.first().text.contains(QStringLiteral("line 2")), qPrintable(caught.first().text));
}

QTEST_GUILESS_MAIN(tst_SiteConfig)
#include "tst_siteconfig.moc"

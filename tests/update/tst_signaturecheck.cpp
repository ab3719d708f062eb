/*
 * Tests SignatureCheck against a simulated site by comparing its verdict on a local file with the
 * expected one. Each test puts a publisher key beside the configuration, serves a signature at the
 * installer's path plus ".sig", writes the file to check and passes its path and download address
 * to start(). The verdict comes back later through the finished signal, so a spy has to be
 * listening before the check starts. Key and served answer are in place before that too, and the
 * server's request log then shows how the signature was fetched.
 */
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tools/sitesim/publisher.h"
#include "update/signaturecheck.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using sitesim::Answer;
using sitesim::Publisher;

// Built during static initialisation, before main() creates the application object, and destroyed
// after main() has returned.
static const IsolatedHome isolatedHome;

namespace {

const QByteArray installerPath = "/setup/paxendo_sm_setup.exe";
// Stand-ins for the key column: no key in the configuration, or a key file that is not there.
const QByteArray noKeyConfigured = "<none>";
// configureKey() recognises both markers by their content, so no row may use either text as its
// key.
const QByteArray missingKeyFile = "<missing>";

} // namespace

class tst_SignatureCheck : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every data row too, not just once for each test
    // function.
    void init();
    void cleanup();

    void verdict_data();
    void verdict();
    void signatureAddressKeepsTheQuery();
    void signatureOverHttps();
    void cancelledCheckGivesNoVerdict();

private:
    bool configureKey(const QByteArray &keyPem);
    QString writeFile(const QString &name, const QByteArray &content) const;
    // Runs one check and gives its verdict; fails the test when there is none.
    bool verdictFor(const QString &filePath, const QUrl &address);

    // The keys live as long as the test object. The public key of m_other is never configured, so
    // its signatures must be refused.
    Publisher m_ec;
    Publisher m_rsa { Publisher::KeyType::Rsa };
    Publisher m_other;
    SiteFixture *m_site = nullptr;
};

void tst_SignatureCheck::init()
{
    // A fresh site for each row: verdict() counts exactly one signature request, and the "key file
    // missing" row relies on a folder without the publisher.pem that earlier rows wrote.
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
}

void tst_SignatureCheck::cleanup()
{
    delete m_site;
}

// Puts the file into the configuration's folder and returns its path, or an empty string when it
// cannot be opened or fully written. The QFile is closed on return, so the content is on disk
// before a check reads it.
QString tst_SignatureCheck::writeFile(const QString &name, const QByteArray &content) const
{
    const QString path = QDir(QFileInfo(m_site->confPath()).path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

bool tst_SignatureCheck::configureKey(const QByteArray &keyPem)
{
    if (keyPem == noKeyConfigured)
        return m_site->rewriteConf(QByteArray());
    // For the missing key the write is skipped but the configuration below still names the file.
    // Real keys and the "not a key" text are both written as they are.
    if (keyPem != missingKeyFile && writeFile(QStringLiteral("publisher.pem"), keyPem).isEmpty())
        return false;
    // A relative name, which fits because writeFile() stores the key in the folder of the
    // configuration.
    return m_site->rewriteConf("\n[security]\npublisher_key=publisher.pem\n");
}

bool tst_SignatureCheck::verdictFor(const QString &filePath, const QUrl &address)
{
    SignatureCheck check;
    // Connected before start(), as a signal sent from within start() would otherwise go unseen and
    // the zero count below would prove nothing.
    QSignalSpy finished(&check, &SignatureCheck::finished);
    check.start(filePath, address);
    // Never synchronous: callers connect after start() and still get it.
    if (finished.count() != 0 || !finished.wait(20000) || finished.count() != 1) {
        qWarning("no single verdict");
        return false;
    }
    // The spy keeps one argument list for each emission; the verdict is the first argument of the
    // first one.
    return finished.first().first().toBool();
}

void tst_SignatureCheck::verdict_data()
{
    QTest::addColumn<QByteArray>("file");
    // A QVariant tells two cases apart: an invalid one leaves the address unanswered, while one
    // holding an empty QByteArray is valid and is served as an empty body.
    QTest::addColumn<QVariant>("signature"); // none: the signature address answers 404
    QTest::addColumn<QByteArray>("keyPem");
    QTest::addColumn<bool>("trusted");

    const QByteArray file = "#!/bin/sh\necho installing\n";
    // 3 * 1048576 + 17 = 3145745 bytes. The count is odd, so reading in blocks of any even size
    // ends with a partial block.
    const QByteArray large = QByteArray(3 * 1024 * 1024 + 17, 'p');
    const QByteArray ec = m_ec.publicKeyPem();
    QTest::newRow("signed with an EC key") << file << QVariant(m_ec.sign(file)) << ec << true;
    QTest::newRow("signed with an RSA key")
        << file << QVariant(m_rsa.sign(file)) << m_rsa.publicKeyPem() << true;
    QTest::newRow("signed file larger than a read")
        << large << QVariant(m_ec.sign(large)) << ec << true;
    QTest::newRow("signed by another key") << file << QVariant(m_other.sign(file)) << ec << false;
    QTest::newRow("signature of other bytes")
        << file << QVariant(m_ec.sign(file + "\n")) << ec << false;
    // The signature covers the first 3145744 bytes only, so a check that lost the last byte of the
    // file would wrongly accept it.
    QTest::newRow("file changed after signing")
        << large << QVariant(m_ec.sign(large.left(large.size() - 1))) << ec << false;
    QTest::newRow("signature cut short")
        << file << QVariant(m_ec.sign(file).chopped(1)) << ec << false;
    QTest::newRow("no signature") << file << QVariant() << ec << false;
    QTest::newRow("empty signature") << file << QVariant(QByteArray()) << ec << false;
    // From here on the signature does match the file and m_ec; only the configured key makes the
    // verdict false.
    QTest::newRow("no publisher key configured")
        << file << QVariant(m_ec.sign(file)) << noKeyConfigured << false;
    QTest::newRow("key file missing")
        << file << QVariant(m_ec.sign(file)) << missingKeyFile << false;
    QTest::newRow("key file not a key")
        << file << QVariant(m_ec.sign(file)) << QByteArray("not a key\n") << false;
}

void tst_SignatureCheck::verdict()
{
    QFETCH(QByteArray, file);
    QFETCH(QVariant, signature);
    QFETCH(QByteArray, keyPem);
    QFETCH(bool, trusted);

    QVERIFY(configureKey(keyPem));
    if (signature.isValid())
        m_site->server().answer(installerPath + ".sig", Answer::binary(signature.toByteArray()));
    const QString path = writeFile(QStringLiteral("paxendo_sm_setup.exe"), file);
    QVERIFY(!path.isEmpty());

    QCOMPARE(verdictFor(path, QUrl(m_site->server().httpBase() + QLatin1String(installerPath))),
        trusted);
    // Holds for every row: the signature is requested once even when no usable key is configured.
    QCOMPARE(m_site->server().requests(installerPath + ".sig").size(), 1);
}

void tst_SignatureCheck::signatureAddressKeepsTheQuery()
{
    const QByteArray file = "installer";
    QVERIFY(configureKey(m_ec.publicKeyPem()));
    m_site->server().answer(installerPath + ".sig", Answer::binary(m_ec.sign(file)));
    // The suffix belongs to the path, before the query: the signature is expected at
    // "/setup/paxendo_sm_setup.exe.sig?build=7".
    const QUrl address(
        m_site->server().httpBase() + QLatin1String(installerPath) + QLatin1String("?build=7"));

    QVERIFY(verdictFor(writeFile(QStringLiteral("setup.exe"), file), address));
    const QList<sitesim::Request> seen = m_site->server().requests(installerPath + ".sig");
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().query, QByteArray("build=7"));
}

void tst_SignatureCheck::signatureOverHttps()
{
    const QByteArray file = "installer";
    QVERIFY(configureKey(m_rsa.publicKeyPem()));
    m_site->server().answer(installerPath + ".sig", Answer::binary(m_rsa.sign(file)));

    // Trusted through the site's CA of the configuration.
    QVERIFY(verdictFor(writeFile(QStringLiteral("setup.exe"), file),
        QUrl(m_site->server().httpsBase() + QLatin1String(installerPath))));
    QVERIFY(m_site->server().requests(installerPath + ".sig").first().tls);
}

void tst_SignatureCheck::cancelledCheckGivesNoVerdict()
{
    QVERIFY(configureKey(m_ec.publicKeyPem()));
    const QString path = writeFile(QStringLiteral("setup.exe"), "installer");
    const QUrl address(m_site->server().httpBase() + QLatin1String(installerPath));
    // The cancelled check would say "untrusted", and before the second one.
    Answer first = Answer::binary(m_other.sign("installer"));
    // Leaves time between the request reaching the site and its answer, so that cancel() meets a
    // check still under way.
    first.delayMs = 100;
    m_site->server().answer(installerPath + ".sig", first);

    SignatureCheck check;
    QSignalSpy finished(&check, &SignatureCheck::finished);
    check.start(path, address);
    // Without this wait cancel() could come before the request was sent, and no late answer would
    // be tested.
    QTRY_COMPARE(m_site->server().requests(installerPath + ".sig").size(), 1);
    check.cancel();

    Answer second = Answer::binary(m_ec.sign("installer"));
    second.delayMs = 600;
    m_site->server().answer(installerPath + ".sig", second);
    // Restarts the same object. Its answer takes 600 ms, so a verdict leaking from the cancelled
    // check would arrive first, end the wait below and show up as false.
    check.start(path, address);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
}

QTEST_MAIN(tst_SignatureCheck)
#include "tst_signaturecheck.moc"

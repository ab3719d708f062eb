#include "agent/tusupload.h"
#include "net/bandwidthbudget.h"
#include "site/filefingerprint.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/tusserverfixture.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using sitesim::Answer;

Q_DECLARE_METATYPE(TusServerFixture::Kind)

namespace {

IsolatedHome home;

constexpr qint64 fileSize = 1000;

Answer status(int code, const sitesim::HeaderList &headers = {})
{
    Answer answer = Answer::text(QByteArray(), code);
    answer.headers = headers;
    answer.headers.append(qMakePair(QByteArray("Tus-Resumable"), QByteArray("1.0.0")));
    return answer;
}

} // namespace

// The tus client's answer to each kind of server refusal, against sitesim
// scripted as a tus server: which failures are retried, which are final, and
// what a vanished upload leads to.
class tst_TusUpload : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void refusalsAreFinalOrRetried_data();
    void refusalsAreFinalOrRetried();
    void vanishedUploadIsCreatedAgain_data();
    void vanishedUploadIsCreatedAgain();
    void metadataAndOffsetsAreSent();
    void partOfABodyTakenGoesOnFromTheAnsweredOffset();
    void uploadStoppedMidBodyGoesOnFromTheServersOffset();
    void emptyFileIsCompleteWithItsCreation_data();
    void emptyFileIsCompleteWithItsCreation();
    void failedCompletionCheckShowsTheServersReason();
    void untrustedCertificateFailsAtOnce();

private:
    TusUpload::Target target(const QString &uploadUrl = QString()) const;

    QTemporaryDir m_dir;
    SiteFixture *m_site = nullptr;
    QString m_path;
};

void tst_TusUpload::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    m_path = m_dir.filePath(QStringLiteral("f.bin"));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(fileSize, 'x')) == fileSize);
}

void tst_TusUpload::init()
{
    m_site->server().clearRequests();
    m_site->server().unscript("/files");
    m_site->server().unscript("/files/u1");
}

TusUpload::Target tst_TusUpload::target(const QString &uploadUrl) const
{
    TusUpload::Target target;
    target.endpoint = QUrl(m_site->server().httpBase() + QStringLiteral("/files"));
    target.uploadUrl = uploadUrl;
    target.path = m_path;
    target.size = fileSize;
    target.fingerprint = fileFingerprint(m_path);
    target.metadata = { { "filename", "f.bin" }, { "file_idx", "50001" } };
    return target;
}

void tst_TusUpload::refusalsAreFinalOrRetried_data()
{
    QTest::addColumn<int>("creation"); // status of the POST
    QTest::addColumn<int>("patch"); // status of the PATCH, when the POST succeeds
    QTest::addColumn<bool>("retry");
    QTest::addColumn<QString>("reason");

    const QString refused = QStringLiteral("서버가 업로드를 거부했습니다 (HTTP %1)");
    const QString error = QStringLiteral("서버 오류 (HTTP %1)");
    QTest::newRow("403 on creation") << 403 << 0 << false << refused.arg(403);
    QTest::newRow("413 on creation") << 413 << 0 << false << refused.arg(413);
    QTest::newRow("500 on creation") << 500 << 0 << true << error.arg(500);
    QTest::newRow("503 on patch") << 201 << 503 << true << error.arg(503);
    QTest::newRow("409 on patch") << 201 << 409 << true << error.arg(409);
    QTest::newRow("423 on patch") << 201 << 423 << true << error.arg(423);
    QTest::newRow("429 on patch") << 201 << 429 << true << error.arg(429);
    QTest::newRow("404 on patch") << 201 << 404 << false << refused.arg(404);
}

void tst_TusUpload::refusalsAreFinalOrRetried()
{
    QFETCH(int, creation);
    QFETCH(int, patch);
    QFETCH(bool, retry);
    QFETCH(QString, reason);

    m_site->server().answer("/files", status(creation, { { "Location", "/files/u1" } }));
    m_site->server().answer("/files/u1", status(patch));
    TusUpload upload(target());
    QSignalSpy failed(&upload, &TusUpload::failed);
    QSignalSpy finished(&upload, &TusUpload::finished);
    upload.start();
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(), reason);
    QCOMPARE(failed.first().at(1).toBool(), retry);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(m_site->server().requests("/files/u1").size(), patch ? 1 : 0);
}

void tst_TusUpload::vanishedUploadIsCreatedAgain_data()
{
    QTest::addColumn<int>("gone");
    QTest::newRow("403") << 403;
    QTest::newRow("404") << 404;
    QTest::newRow("410") << 410;
}

// A HEAD that finds no upload (expired, store cleared, taken away) starts a
// new one: the old address is dropped first, so it is never used again.
void tst_TusUpload::vanishedUploadIsCreatedAgain()
{
    QFETCH(int, gone);
    m_site->server().unscript("/files/gone");
    m_site->server().answer("/files/gone", status(gone));
    m_site->server().answer("/files", status(201, { { "Location", "/files/u1" } }));
    m_site->server().answer(
        "/files/u1", status(204, { { "Upload-Offset", QByteArray::number(fileSize) } }));
    TusUpload upload(target(m_site->server().httpBase() + QStringLiteral("/files/gone")));
    QSignalSpy created(&upload, &TusUpload::created);
    QSignalSpy finished(&upload, &TusUpload::finished);
    upload.start();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(created.size(), 2);
    QCOMPARE(created.at(0).at(0).toString(), QString());
    QCOMPARE(
        created.at(1).at(0).toString(), m_site->server().httpBase() + QStringLiteral("/files/u1"));
    QCOMPARE(m_site->server().requests("/files/gone").first().method, QByteArray("HEAD"));
}

// A known upload is resumed at the server's offset: HEAD, then one PATCH of
// exactly the rest.
void tst_TusUpload::metadataAndOffsetsAreSent()
{
    std::atomic<int> heads { 0 };
    m_site->server().handle("/files/u1", [&heads](const sitesim::Request &request) {
        if (request.method == "HEAD") {
            ++heads;
            return status(200, { { "Upload-Offset", "600" }, { "Upload-Length", "1000" } });
        }
        return status(204, { { "Upload-Offset", QByteArray::number(600 + request.body.size()) } });
    });
    TusUpload upload(target(m_site->server().httpBase() + QStringLiteral("/files/u1")));
    QSignalSpy finished(&upload, &TusUpload::finished);
    upload.start();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(heads.load(), 1);
    const QList<sitesim::Request> requests = m_site->server().requests("/files/u1");
    QCOMPARE(requests.size(), 2);
    const sitesim::Request &patch = requests.at(1);
    QCOMPARE(patch.method, QByteArray("PATCH"));
    QCOMPARE(patch.header("Upload-Offset"), QByteArray("600"));
    QCOMPARE(patch.header("Content-Type"), QByteArray("application/offset+octet-stream"));
    QCOMPARE(patch.header("Tus-Resumable"), QByteArray("1.0.0"));
    QCOMPARE(patch.body.size(), 400);
    QCOMPARE(upload.bytesSent(), qint64(400));
}

// A server that keeps only part of a PATCH says so in its offset: the next
// PATCH carries the rest from there.
void tst_TusUpload::partOfABodyTakenGoesOnFromTheAnsweredOffset()
{
    m_site->server().handle("/files/u1", [](const sitesim::Request &request) {
        if (request.method == "HEAD")
            return status(200, { { "Upload-Offset", "0" }, { "Upload-Length", "1000" } });
        const qint64 from = request.header("Upload-Offset").toLongLong();
        return status(
            204, { { "Upload-Offset", QByteArray::number(std::min(from + 300, fileSize)) } });
    });
    TusUpload upload(target(m_site->server().httpBase() + QStringLiteral("/files/u1")));
    QSignalSpy finished(&upload, &TusUpload::finished);
    upload.start();
    QTRY_COMPARE(finished.size(), 1);
    QStringList sent;
    for (const sitesim::Request &request : m_site->server().requests("/files/u1")) {
        if (request.method == "PATCH")
            sent.append(QStringLiteral("%1+%2")
                            .arg(QString::fromLatin1(request.header("Upload-Offset")))
                            .arg(request.body.size()));
    }
    QCOMPARE(sent.join(QLatin1Char(' ')), QStringLiteral("0+1000 300+700 600+400 900+100"));
}

// A stop cuts the body of a PATCH wherever it is; the real server keeps what
// it received, and the next start asks it where to go on.
void tst_TusUpload::uploadStoppedMidBodyGoesOnFromTheServersOffset()
{
    constexpr qint64 size = 8 * 1024 * 1024;
    TusServerFixture tus;
    QVERIFY(tus.isReady());
    const QString path = m_dir.filePath(QStringLiteral("big.bin"));
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(size / 4));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == size);
    file.close();
    TusUpload::Target first;
    first.endpoint = QUrl(tus.endpoint());
    first.path = path;
    first.size = size;
    first.fingerprint = fileFingerprint(path);
    first.metadata = { { "filename", "big.bin" }, { "filesize", QByteArray::number(size) },
        { "fingerprint", first.fingerprint.toLatin1() }, { "upload_key", "k" } };
    BandwidthBudget slow(2 * 1024 * 1024);
    first.budget = &slow;

    TusUpload stopped(first);
    QSignalSpy progressed(&stopped, &TusUpload::progressed);
    stopped.start();
    // Handed to the connection is not yet received: a budget lets a
    // twentieth of a second's worth go ahead, and the socket buffers more.
    QTRY_VERIFY(!progressed.isEmpty() && progressed.last().at(0).toLongLong() > size / 4);
    stopped.stop();
    bool allClosed = false;
    QTRY_VERIFY(tus.bytesRead(allClosed) > 0 && allClosed);

    TusUpload::Target second = first;
    second.uploadUrl = stopped.uploadUrl();
    second.budget = nullptr;
    TusUpload resumed(second);
    QSignalSpy finished(&resumed, &TusUpload::finished);
    resumed.start();
    QTRY_COMPARE(finished.size(), 1);

    QStringList methods;
    qint64 resumedAt = -1;
    for (const QJsonObject &request : tus.events(QStringLiteral("request"))) {
        methods.append(request.value(QLatin1String("method")).toString());
        if (methods.size() == 4)
            resumedAt = request.value(QLatin1String("offset")).toString().toLongLong();
    }
    QCOMPARE(methods.join(QLatin1Char(' ')), QStringLiteral("POST PATCH HEAD PATCH"));
    QVERIFY2(resumedAt > size / 8 && resumedAt < size, qPrintable(QString::number(resumedAt)));
    QCOMPARE(resumed.bytesSent(), size - resumedAt);
    const QList<QJsonObject> complete = tus.events(QStringLiteral("complete"));
    QCOMPARE(complete.size(), 1);
    QFile stored(complete.first().value(QLatin1String("path")).toString());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(stored.readAll() == bytes);
}

void tst_TusUpload::emptyFileIsCompleteWithItsCreation_data()
{
    QTest::addColumn<TusServerFixture::Kind>("kind");
    QTest::newRow("@tus/server") << TusServerFixture::Kind::Reference;
    QTest::newRow("strict server") << TusServerFixture::Kind::Strict;
}

// The server holds the whole of an empty file once it is created: a PATCH
// would be refused (403 by @tus/server, 415 without a content type by a
// strict server), so none is sent. Asked without a deferred length, the
// server is first asked whether it answers at all, so a creation that then
// gets no answer is known to have most likely been taken.
void tst_TusUpload::emptyFileIsCompleteWithItsCreation()
{
    QFETCH(TusServerFixture::Kind, kind);
    TusServerFixture tus(kind);
    QVERIFY(tus.isReady());
    const QString path = m_dir.filePath(QStringLiteral("empty.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TusUpload::Target empty;
    empty.endpoint = QUrl(tus.endpoint());
    empty.path = path;
    empty.size = 0;
    empty.fingerprint = fileFingerprint(path);
    empty.metadata = { { "filename", "empty.bin" }, { "filesize", "0" },
        { "fingerprint", empty.fingerprint.toLatin1() }, { "upload_key", "k" } };
    TusUpload upload(empty);
    QSignalSpy finished(&upload, &TusUpload::finished);
    QSignalSpy failed(&upload, &TusUpload::failed);
    upload.start();
    QTRY_COMPARE(finished.size() + failed.size(), 1);
    QCOMPARE(finished.size(), 1);
    QStringList methods;
    for (const QJsonObject &request : tus.events(QStringLiteral("request")))
        methods.append(request.value(QLatin1String("method")).toString());
    QCOMPARE(methods.join(QLatin1Char(' ')), QStringLiteral("OPTIONS POST"));
    const QList<QJsonObject> complete = tus.events(QStringLiteral("complete"));
    QCOMPARE(complete.size(), 1);
    QVERIFY(complete.first().value(QLatin1String("ok")).toBool());
}

// The real server checks a completed upload against its metadata; when the
// check fails its answer says why, and that reason is the file's.
void tst_TusUpload::failedCompletionCheckShowsTheServersReason()
{
    TusServerFixture tus;
    QVERIFY(tus.isReady());
    TusUpload::Target wrong = target();
    wrong.endpoint = QUrl(tus.endpoint());
    wrong.metadata = { { "filename", "f.bin" }, { "filesize", QByteArray::number(fileSize) },
        { "fingerprint", "0123456789abcdef0123456789abcdef" }, { "upload_key", "k" } };
    TusUpload upload(wrong);
    QSignalSpy failed(&upload, &TusUpload::failed);
    QSignalSpy finished(&upload, &TusUpload::finished);
    upload.start();
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(finished.size(), 0);
    const QString reason = failed.first().at(0).toString();
    QVERIFY2(reason.startsWith(QStringLiteral("서버가 업로드를 거부했습니다 (HTTP 422): "
                                              "completion check failed: fingerprint ")),
        qPrintable(reason));
    QCOMPARE(failed.first().at(1).toBool(), false);
    // The server dropped the upload: nothing takes it for done later.
    QCOMPARE(tus.events(QStringLiteral("complete")).size(), 1);
    QVERIFY(!tus.events(QStringLiteral("complete")).first().value(QLatin1String("ok")).toBool());
}

// A certificate that nothing trusts is not retried for an hour: the file
// fails at once with the connection's reason, and nothing is sent.
void tst_TusUpload::untrustedCertificateFailsAtOnce()
{
    TusServerFixture tus(TusServerFixture::Kind::StrictUntrustedTls);
    QVERIFY(tus.isReady());
    TusUpload::Target secure = target();
    secure.endpoint = QUrl(tus.endpoint());
    TusUpload upload(secure);
    QSignalSpy failed(&upload, &TusUpload::failed);
    upload.start();
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY2(failed.first().at(0).toString().startsWith(QStringLiteral("보안 연결에 실패했습니다")),
        qPrintable(failed.first().at(0).toString()));
    QCOMPARE(failed.first().at(1).toBool(), false);
    QCOMPARE(tus.events(QStringLiteral("request")).size(), 0);
}

QTEST_MAIN(tst_TusUpload)
#include "tst_tusupload.moc"

/*
 * Drives HttpResponseParser with complete byte strings and no socket. parse() feeds one answer and
 * copies what the parser reports into an Outcome, which the two data-driven functions compare with
 * their rows, for accepted and for refused answers. The last two functions drive the parser
 * directly, because they need connectionClosed() or an answer built in a loop. A limit of 0 for
 * the body means no bound.
 */
#include "site/httpresponseparser.h"

#include <QTest>

// Every answer is read twice: whole, and one byte at a time, so no state
// depends on where the connection happened to cut the bytes.
class tst_HttpResponseParser : public QObject {
    Q_OBJECT

private slots:
    void readsAnswers_data();
    void readsAnswers();
    void refusesBrokenAnswers_data();
    void refusesBrokenAnswers();
    void bodyUntilCloseEndsWithTheConnection();
    void longChunkedBodyIsNotTakenForAHugeHead();
};

namespace {

// A copy of the parser's state, so it can be compared after the parser is gone. parse() fills it
// by position, so the order of the fields must match the list there.
struct Outcome {
    bool done = false;
    bool failed = false;
    bool tooLarge = false;
    int status = 0;
    QByteArray body;
    bool keepAlive = false;
    QByteArray contentType;
};

// head says the answer belongs to a HEAD request, which has no body. Bytes are fed on even after
// the parser is done or has failed, so a failure has to last, and surplus bytes after a finished
// answer are noticed.
Outcome parse(const QByteArray &bytes, bool bytewise, bool head = false, qint64 maxBody = 0)
{
    HttpResponseParser parser(head, maxBody);
    if (bytewise) {
        for (const char c : bytes)
            parser.feed(&c, 1);
    } else {
        parser.feed(bytes.constData(), bytes.size());
    }
    return { parser.isDone(), parser.hasFailed(), parser.bodyTooLarge(), parser.status(),
        parser.body(), parser.keepAlive(), parser.header("content-type") };
}

} // namespace

void tst_HttpResponseParser::readsAnswers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("head");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<QByteArray>("contentType");
    const QByteArray text("text/plain");

    // Nothing is said about the connection, so HTTP/1.1 keeps it open by default.
    QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                          "Content-Length: 5\r\n\r\nhello")
                            << false << 200 << QByteArray("hello") << true << text;
    // Sizes are hexadecimal: 3 gives "abc" with its extension ignored, 0A gives ten digits, and 0
    // ends the body. The trailer has to be consumed before the answer is done.
    QTest::newRow("chunks with extension and trailer")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
               "3;x=y\r\nabc\r\n0A\r\n0123456789\r\n0\r\nX-Trailer: 1\r\n\r\n")
        << false << 200 << QByteArray("abc0123456789") << true << text;
    // Repeated lengths are accepted only when they agree; the differing pair is among the refused
    // rows.
    QTest::newRow("the same length twice")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                      "Content-Length: 2\r\n\r\nok")
        << false << 200 << QByteArray("ok") << true << text;
    QTest::newRow("chunked in another case") << QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: Chunked\r\n"
        "\r\n2\r\nok\r\n0\r\n\r\n") << false << 200
                                             << QByteArray("ok") << true << text;
    // The 100 answer ends at its own blank line and is dropped, so status and headers come from
    // the 201 that follows.
    QTest::newRow("interim answer skipped")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\n"
                      "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nok")
        << false << 201 << QByteArray("ok") << true << text;
    QTest::newRow("head: no body whatever the length says")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 900\r\n\r\n")
        << true << 200 << QByteArray() << true << text;
    // A 204 is complete after its head. Without that rule the missing length would mean a body
    // that runs until the connection closes.
    QTest::newRow("no content") << QByteArray(
        "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\n\r\n")
                                << false << 204 << QByteArray() << true << text;
    QTest::newRow("server closes after it")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                      "Content-Length: 1\r\n\r\nx")
        << false << 404 << QByteArray("x") << false << text;
    // HTTP/1.0 closes by default, so only the explicit header, compared without case, keeps the
    // connection.
    QTest::newRow("1.0 keeps only when asked")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nConnection: Keep-Alive\r\n"
                      "Content-Length: 0\r\n\r\n")
        << false << 200 << QByteArray() << true << text;
    // The line break and the indent of the folded line become one space, hence "text/ plain".
    // Lines may end in a bare line feed.
    QTest::newRow("folded header, bare line feeds")
        << QByteArray("HTTP/1.1 200 OK\nContent-Type: text/\n plain\nContent-Length: 1\n\nz")
        << false << 200 << QByteArray("z") << true << QByteArray("text/ plain");
}

void tst_HttpResponseParser::readsAnswers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, head);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, keepAlive);
    QFETCH(QByteArray, contentType);
    for (const bool bytewise : { false, true }) {
        const Outcome outcome = parse(bytes, bytewise, head);
        QVERIFY2(outcome.done, bytewise ? "byte by byte" : "whole");
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.body, body);
        QCOMPARE(outcome.keepAlive, keepAlive);
        // Header names compare without case; a folded line continues its header.
        QCOMPARE(outcome.contentType, contentType);
    }
}

void tst_HttpResponseParser::refusesBrokenAnswers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maxBody");
    QTest::addColumn<bool>("tooLarge");

    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << qint64(0) << false;
    QTest::newRow("status not a number")
        << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << qint64(0) << false;
    QTest::newRow("header without colon")
        << QByteArray("HTTP/1.1 200 OK\r\nbroken\r\n\r\n") << qint64(0) << false;
    QTest::newRow("negative length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n") << qint64(0) << false;
    QTest::newRow("chunk size not hexadecimal")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << qint64(0)
        << false;
    // The digits are all valid, but the value does not fit a qint64; it must be refused and not
    // wrap to a smaller size.
    QTest::newRow("chunk size past any body")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n")
        << qint64(0) << false;
    // Only a final chunked coding marks where the body ends, so any coding after it makes the
    // answer unreadable.
    QTest::newRow("chunked not the final coding") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n"
        "2\r\nab\r\n0\r\n\r\n") << qint64(0) << false;
    // The coding's name must match as a whole, not merely end in "chunked".
    QTest::newRow("a coding only named like chunked") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: xchunked\r\n\r\n"
        "2\r\nab\r\n0\r\n\r\n") << qint64(0) << false;
    // Several lines of one header count as a single list, so this reads as "chunked, gzip" and is
    // refused like the row above it.
    QTest::newRow("chunked on a second line after another coding")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                      "Transfer-Encoding: gzip\r\n\r\n2\r\nab\r\n0\r\n\r\n")
        << qint64(0) << false;
    // Two ways to find the end of the body could disagree, so neither is chosen.
    QTest::newRow("chunked beside a length")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n"
                      "\r\n2\r\nab\r\n0\r\n\r\n")
        << qint64(0) << false;
    QTest::newRow("two lengths that differ")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 2\r\n\r\nabc")
        << qint64(0) << false;
    QTest::newRow("a length list that differs")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3, 2\r\n\r\nabc") << qint64(0) << false;
    // Common number functions such as strtoll accept a leading sign, and for base 16 also 0x, so
    // the digits need a check of their own. The two chunk rows below test the same.
    QTest::newRow("length with a sign")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\nab") << qint64(0) << false;
    QTest::newRow("length past a 64-bit number")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n")
        << qint64(0) << false;
    QTest::newRow("chunk size with a sign") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n+5\r\nhello\r\n"
        "0\r\n\r\n") << qint64(0) << false;
    QTest::newRow("chunk size with 0x") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x5\r\nhello\r\n"
        "0\r\n\r\n") << qint64(0) << false;
    QTest::newRow("chunk size empty")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n;x\r\n") << qint64(0)
        << false;
    // Size 1 covers only "a"; the "b" stands where the line end is due.
    QTest::newRow("chunk without its line feed")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n")
        << qint64(0) << false;
    // The body is complete after "a". The extra byte turns a finished answer into a failed one,
    // even when it arrives in a separate feed().
    QTest::newRow("more after the answer")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nab") << qint64(0) << false;
    // Eleven announced bytes exceed the limit of ten, so the answer is refused before any of the
    // body arrives.
    QTest::newRow("announced length past the bound")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n") << qint64(10) << true;
    // Each chunk is below the limit on its own; the running total of 12 is what exceeds it.
    QTest::newRow("chunks past the bound") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n012345\r\n"
        "6\r\n012345\r\n") << qint64(10) << true;
    // The header line never ends, so the bound has to apply to an unfinished line as well.
    QTest::newRow("head past its bound") << (QByteArray("HTTP/1.1 200 OK\r\nX: ")
        + QByteArray(HttpResponseParser::maxHeaderBytes, 'a'))
                                         << qint64(0) << false;
}

void tst_HttpResponseParser::refusesBrokenAnswers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxBody);
    QFETCH(bool, tooLarge);
    for (const bool bytewise : { false, true }) {
        const Outcome outcome = parse(bytes, bytewise, false, maxBody);
        QVERIFY2(outcome.failed, bytewise ? "byte by byte" : "whole");
        QCOMPARE(outcome.tooLarge, tooLarge);
        // After a broken answer the position in the stream is unknown, so the connection must not
        // be used again.
        QVERIFY(!outcome.keepAlive);
    }
}

// Without a length or chunks only the close ends the body, so the parser is not done before
// connectionClosed(), and the connection cannot be kept.
void tst_HttpResponseParser::bodyUntilCloseEndsWithTheConnection()
{
    HttpResponseParser parser(false, 0);
    const QByteArray bytes("HTTP/1.1 200 OK\r\n\r\npart one, ");
    parser.feed(bytes.constData(), bytes.size());
    parser.feed("part two", 8);
    QVERIFY(!parser.isDone());
    parser.connectionClosed();
    QVERIFY(parser.isDone());
    QCOMPARE(parser.body(), QByteArray("part one, part two"));
    QVERIFY(!parser.keepAlive());

    // A body with a length that the connection cut short is a failure.
    HttpResponseParser cut(false, 0);
    // Only 3 of the 10 announced bytes arrive. hasStarted() still reports that an answer had
    // begun, even though it failed.
    const QByteArray shortBody("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    cut.feed(shortBody.constData(), shortBody.size());
    cut.connectionClosed();
    QVERIFY(cut.hasFailed());
    QVERIFY(cut.hasStarted());
}

// The lines around chunks are bounded each, not together with the head.
void tst_HttpResponseParser::longChunkedBodyIsNotTakenForAHugeHead()
{
    QByteArray bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Each chunk is six bytes, five of them framing, so the framing alone comes to 5/4 of
    // maxHeaderBytes. Counting it together with the head would refuse this valid answer.
    const int chunks = HttpResponseParser::maxHeaderBytes / 4;
    for (int i = 0; i < chunks; ++i)
        bytes += "1\r\nx\r\n";
    bytes += "0\r\n\r\n";
    HttpResponseParser parser(false, 0);
    parser.feed(bytes.constData(), bytes.size());
    QVERIFY2(parser.isDone(), qPrintable(parser.errorString()));
    QCOMPARE(parser.body(), QByteArray(chunks, 'x'));
}

QTEST_GUILESS_MAIN(tst_HttpResponseParser)
#include "tst_httpresponseparser.moc"

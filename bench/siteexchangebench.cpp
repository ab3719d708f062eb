// Time of one small form exchange with sitesim on a reused connection:
// syncPostForm against curl to the same server, in interleaved rounds of the
// same run. Every client is a process of its own (the project's ones are this
// program started again with --client), and sitesim runs in the bench: on a
// loaded machine all of them meet the same scheduling. The first exchange of
// a client (which opens the connection) is left out; the ratios are the
// medians of each round's own.
//
// What each side times of an exchange:
// - syncPostForm: the whole call, from the function's start to the answer's
//   text in hand;
// - libcurl: a bare blocking libcurl caller, timed as syncPostForm is: the
//   options set anew on one kept easy handle, curl_easy_perform and the
//   answer in memory;
// - curl: the command-line program (one process, "--next" between requests)
//   by its own time_total, which counts from the transfer's start inside
//   libcurl to its end and leaves out the program's own set-up of each
//   transfer;
//   both curl sides send the header lines that syncPostForm sent (as sitesim
//   received them), so that every side makes the same request;
// - QNetworkAccessManager (what the site functions used before they had a
//   client of their own): post() to the reply's end.
//
// With --before, an older build's siteexchangebench runs its syncPostForm as
// one more side, for the figures before and after a change in one run.
//
//   siteexchangebench [--rounds N] [--requests N] [--before OLD_SITEEXCHANGEBENCH]
#include "bench/pairedrounds.h"
#include "site/sitessl.h"
#include "site/syncrequest.h"
#include "tools/sitesim/sitesim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <curl/curl.h>

#include <algorithm>
#include <vector>

namespace {

const QByteArray formPath = "/bench/form";
const QString formBody = QStringLiteral("user=demo&item=9001&type=file_list");

// Where a client sends its form, and with which header lines besides those
// that curl writes itself.
struct Target {
    QUrl url;
    QString caFile;
    QStringList headers;
};

// The header lines of syncPostForm's request as sitesim received it, for the
// curl sides to send the same request: without those that curl writes itself
// (Host, Content-Length) and the server's notes of the connection
// (REMOTE_ADDR, LOCAL_PORT, ...), and with curl's "Accept: */*" left out,
// as syncPostForm sends none.
QStringList sentHeaderLines(const sitesim::Request &request)
{
    QStringList lines { QStringLiteral("Accept:") };
    for (const auto &header : request.headers) {
        const QByteArray &name = header.first;
        if (name.compare("Host", Qt::CaseInsensitive) == 0
            || name.compare("Content-Length", Qt::CaseInsensitive) == 0
            || name.startsWith("REMOTE_") || name.startsWith("LOCAL_"))
            continue;
        lines << QString::fromLatin1(name + ": " + header.second);
    }
    return lines;
}

// Milliseconds of each exchange after the first (which opens the connection).
std::vector<double> qtRound(QNetworkAccessManager &manager, const QUrl &url, int requests)
{
    std::vector<double> times;
    const QUrlQuery form(formBody);
    for (int i = 0; i <= requests; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString answer = syncPostForm(&manager, url, form);
        if (answer.isEmpty())
            qFatal("no answer from sitesim");
        if (i > 0)
            times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return times;
}

std::vector<double> managerRound(QNetworkAccessManager &manager, const QUrl &url, int requests)
{
    std::vector<double> times;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setSslConfiguration(siteTlsConfiguration());
    for (int i = 0; i <= requests; ++i) {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = manager.post(request, formBody.toUtf8());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply->readAll().isEmpty())
            qFatal("no answer from sitesim through QNetworkAccessManager");
        reply->deleteLater();
        if (i > 0)
            times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return times;
}

size_t appendAnswer(char *data, size_t size, size_t count, void *answer)
{
    static_cast<QByteArray *>(answer)->append(data, int(size * count));
    return size * count;
}

std::vector<double> libcurlRound(const Target &target, int requests)
{
    CURL *easy = curl_easy_init();
    const QByteArray address = target.url.toEncoded();
    const QByteArray body = formBody.toUtf8();
    const QByteArray ca = QFile::encodeName(target.caFile);
    curl_slist *headers = nullptr;
    for (const QString &line : target.headers)
        headers = curl_slist_append(headers, line.toLatin1().constData());
    std::vector<double> times;
    for (int i = 0; i <= requests; ++i) {
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        curl_easy_setopt(easy, CURLOPT_URL, address.constData());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendAnswer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
        if (curl_easy_perform(easy) != CURLE_OK || answer.isEmpty())
            qFatal("no answer from sitesim through libcurl");
        if (i > 0)
            times.push_back(clock.nsecsElapsed() / 1e6);
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return times;
}

// One curl process sends all requests on one connection ("--next").
std::vector<double> curlRound(const Target &target, int requests)
{
    QStringList arguments;
    for (int i = 0; i <= requests; ++i) {
        if (i > 0)
            arguments << QStringLiteral("--next");
        for (const QString &line : target.headers)
            arguments << QStringLiteral("-H") << line;
        arguments << QStringLiteral("--cacert") << target.caFile << QStringLiteral("-s")
                  << QStringLiteral("-o") << QStringLiteral("/dev/null") << QStringLiteral("-w")
                  << QStringLiteral("%{time_total}\\n") << QStringLiteral("--data") << formBody
                  << target.url.toString();
    }
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
        qFatal("curl failed");
    std::vector<double> times;
    const QList<QByteArray> lines = curl.readAllStandardOutput().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            times.push_back(lines.at(i).toDouble() * 1000);
    }
    return times;
}

// One of the project's clients, in a process of its own; its times on stdout.
int runClient(const QString &kind, const Target &target, int requests)
{
    QNetworkAccessManager manager;
    std::vector<double> times;
    if (kind == QLatin1String("syncPostForm"))
        times = qtRound(manager, target.url, requests);
    else if (kind == QLatin1String("libcurl"))
        times = libcurlRound(target, requests);
    else
        times = managerRound(manager, target.url, requests);
    QTextStream out(stdout);
    for (const double ms : times)
        out << QString::number(ms, 'f', 4) << '\n';
    return 0;
}

// A client run by `program`: this bench or an older build's, which knows the
// options of the project's own clients alone.
std::vector<double> clientRound(
    const QString &program, const QString &kind, const Target &target, int requests)
{
    QStringList arguments { QStringLiteral("--client"), kind, QStringLiteral("--requests"),
        QString::number(requests) };
    if (kind == QLatin1String("libcurl")) {
        arguments << QStringLiteral("--cacert") << target.caFile;
        for (const QString &line : target.headers)
            arguments << QStringLiteral("--header") << line;
    }
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(program, arguments << target.url.toString());
    if (!client.waitForFinished(120000) || client.exitCode() != 0)
        qFatal("the %s client failed", qPrintable(kind));
    std::vector<double> times;
    for (const QByteArray &line : client.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            times.push_back(line.toDouble());
    return times;
}

// The median over the rounds of a round's median against the other's.
double pairedRatio(
    const std::vector<std::vector<double>> &a, const std::vector<std::vector<double>> &b)
{
    std::vector<double> aMedians;
    std::vector<double> bMedians;
    for (std::size_t i = 0; i < a.size(); ++i) {
        aMedians.push_back(PairedRounds::median(a[i]));
        bMedians.push_back(PairedRounds::median(b[i]));
    }
    return PairedRounds::medianRatio(aMedians, bMedians);
}

std::vector<double> joined(const std::vector<std::vector<double>> &rounds)
{
    std::vector<double> all;
    for (const std::vector<double> &round : rounds)
        all.insert(all.end(), round.begin(), round.end());
    return all;
}

// The machine's load, which the figures depend on.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("load average unknown");
    const QList<QByteArray> fields = file.readAll().split(' ');
    return QStringLiteral("load average %1").arg(QString::fromLatin1(fields.value(0)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption clientOption(QStringLiteral("client"),
        QStringLiteral("run as the client syncPostForm, libcurl or QNetworkAccessManager"),
        QStringLiteral("kind"));
    const QCommandLineOption caOption(QStringLiteral("cacert"),
        QStringLiteral("the CA file of the libcurl client"), QStringLiteral("file"));
    const QCommandLineOption headerOption(QStringLiteral("header"),
        QStringLiteral("a header line of the libcurl client"), QStringLiteral("line"));
    parser.addOptions({ clientOption, caOption, headerOption });
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("the client's URL"));
    const QCommandLineOption roundsOption(
        QStringLiteral("rounds"), QStringLiteral("rounds of each side"), QStringLiteral("N"), "5");
    const QCommandLineOption requestsOption(
        QStringLiteral("requests"), QStringLiteral("exchanges a round"), QStringLiteral("N"), "20");
    const QCommandLineOption beforeOption(QStringLiteral("before"),
        QStringLiteral("the siteexchangebench of an older build, whose syncPostForm is timed "
                       "beside this one's"),
        QStringLiteral("program"));
    parser.addOptions({ roundsOption, requestsOption, beforeOption });
    parser.process(app);
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const int requests = std::max(1, parser.value(requestsOption).toInt());
    if (parser.isSet(clientOption) && parser.positionalArguments().size() == 1)
        return runClient(parser.value(clientOption),
            { QUrl(parser.positionalArguments().first()), parser.value(caOption),
                parser.values(headerOption) },
            requests);

    sitesim::Server server;
    QTemporaryDir folder;
    if (!server.start() || !folder.isValid())
        qFatal("sitesim did not start");
    server.answer(formPath, sitesim::Answer::json(R"({"list":["a||1||b||c"]})"));
    // The requests trust sitesim's CA through the configuration, curl through --cacert.
    const QString conf = QDir(folder.path()).filePath(QStringLiteral("site.conf"));
    if (!sitesim::writeSiteConf(server, conf))
        qFatal("cannot write site.conf");
    qputenv("PAXENDO_SITE_CONF", QFile::encodeName(conf));
    const QString caFile = QDir(folder.path()).filePath(QStringLiteral("sitesim-ca.pem"));

    QTextStream out(stdout);
    out << "small form POST to sitesim on a reused connection, " << rounds << " x " << requests
        << " exchanges a side, each client a process of its own, interleaved rounds (medians); "
        << loadAverage() << "\n";
    const QString self = QCoreApplication::applicationFilePath();
    const QString before = parser.value(beforeOption);
    for (const QString &base : { server.httpBase(), server.httpsBase() }) {
        Target target { QUrl(base + QLatin1String(formPath)), caFile, {} };
        std::vector<std::vector<double>> qt, earlier, bare, curl, plain;
        for (int round = 0; round < rounds; ++round) {
            server.clearRequests();
            qt.push_back(clientRound(self, QStringLiteral("syncPostForm"), target, requests));
            if (round == 0)
                target.headers = sentHeaderLines(server.requests(formPath).value(0));
            if (!before.isEmpty())
                earlier.push_back(
                    clientRound(before, QStringLiteral("syncPostForm"), target, requests));
            bare.push_back(clientRound(self, QStringLiteral("libcurl"), target, requests));
            curl.push_back(curlRound(target, requests));
            plain.push_back(
                clientRound(self, QStringLiteral("QNetworkAccessManager"), target, requests));
        }
        const QString scheme = target.url.scheme().leftJustified(6);
        out << scheme
            << QString::asprintf("syncPostForm %.3f ms, libcurl %.3f ms, curl %.3f ms, "
                                 "QNetworkAccessManager %.3f ms; syncPostForm / libcurl %.2f, "
                                 "syncPostForm / curl %.2f, QNetworkAccessManager / curl %.2f "
                                 "(time, median of the rounds)\n",
                   PairedRounds::median(joined(qt)), PairedRounds::median(joined(bare)),
                   PairedRounds::median(joined(curl)), PairedRounds::median(joined(plain)),
                   pairedRatio(qt, bare), pairedRatio(qt, curl), pairedRatio(plain, curl));
        if (!before.isEmpty())
            out << scheme
                << QString::asprintf("the older build's syncPostForm %.3f ms; this build / that "
                                     "one %.2f, that one / libcurl %.2f, that one / curl %.2f\n",
                       PairedRounds::median(joined(earlier)), pairedRatio(qt, earlier),
                       pairedRatio(earlier, bare), pairedRatio(earlier, curl));
    }
    out << loadAverage() << "\n";
    return 0;
}

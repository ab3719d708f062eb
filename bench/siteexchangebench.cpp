// Time of one small form exchange with sitesim on a reused connection:
// syncPostForm against curl to the same server, in interleaved rounds of the
// same run. The same form posted through QNetworkAccessManager (what the site
// functions used before they had a client of their own) is timed beside them.
// Every client is a process of its own (the project's two are this program
// started again with --client), and sitesim runs in the bench: on a loaded
// machine all three meet the same scheduling. Each client times its own
// exchanges from the request's start to the whole answer, the first one
// (which opens the connection) left out; the ratios are the medians of each
// round's own.
//
//   siteexchangebench [--rounds N] [--requests N]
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

#include <algorithm>
#include <vector>

namespace {

const QByteArray formPath = "/bench/form";
const QString formBody = QStringLiteral("user=demo&item=9001&type=file_list");

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

// One curl process sends all requests on one connection ("--next").
std::vector<double> curlRound(const QUrl &url, int requests, const QString &caFile)
{
    QStringList arguments;
    for (int i = 0; i <= requests; ++i) {
        if (i > 0)
            arguments << QStringLiteral("--next");
        arguments << QStringLiteral("--cacert") << caFile << QStringLiteral("-s")
                  << QStringLiteral("-o") << QStringLiteral("/dev/null") << QStringLiteral("-w")
                  << QStringLiteral("%{time_total}\\n") << QStringLiteral("--data") << formBody
                  << url.toString();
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
int runClient(const QString &kind, const QUrl &url, int requests)
{
    QNetworkAccessManager manager;
    const std::vector<double> times = kind == QLatin1String("syncPostForm")
        ? qtRound(manager, url, requests)
        : managerRound(manager, url, requests);
    QTextStream out(stdout);
    for (const double ms : times)
        out << QString::number(ms, 'f', 4) << '\n';
    return 0;
}

std::vector<double> clientRound(const QString &kind, const QUrl &url, int requests)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--client"), kind, QStringLiteral("--requests"), QString::number(requests),
            url.toString() });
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
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i)
        ratios.push_back(median(a[i]) / median(b[i]));
    return median(ratios);
}

std::vector<double> joined(const std::vector<std::vector<double>> &rounds)
{
    std::vector<double> all;
    for (const std::vector<double> &round : rounds)
        all.insert(all.end(), round.begin(), round.end());
    return all;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption clientOption(QStringLiteral("client"),
        QStringLiteral("run as the client syncPostForm or QNetworkAccessManager"),
        QStringLiteral("kind"));
    parser.addOption(clientOption);
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("the client's URL"));
    const QCommandLineOption roundsOption(
        QStringLiteral("rounds"), QStringLiteral("rounds of each side"), QStringLiteral("N"), "5");
    const QCommandLineOption requestsOption(
        QStringLiteral("requests"), QStringLiteral("exchanges a round"), QStringLiteral("N"), "20");
    parser.addOptions({ roundsOption, requestsOption });
    parser.process(app);
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const int requests = std::max(1, parser.value(requestsOption).toInt());
    if (parser.isSet(clientOption) && parser.positionalArguments().size() == 1)
        return runClient(
            parser.value(clientOption), QUrl(parser.positionalArguments().first()), requests);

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
        << " exchanges a side, each client a process of its own, interleaved rounds (medians)\n";
    for (const QString &base : { server.httpBase(), server.httpsBase() }) {
        const QUrl url(base + QLatin1String(formPath));
        std::vector<std::vector<double>> qt, curl, plain;
        for (int round = 0; round < rounds; ++round) {
            qt.push_back(clientRound(QStringLiteral("syncPostForm"), url, requests));
            curl.push_back(curlRound(url, requests, caFile));
            plain.push_back(clientRound(QStringLiteral("QNetworkAccessManager"), url, requests));
        }
        out << url.scheme().leftJustified(6)
            << QString::asprintf("syncPostForm %.3f ms, curl %.3f ms, QNetworkAccessManager %.3f "
                                 "ms; syncPostForm / curl %.2f, QNetworkAccessManager / curl %.2f "
                                 "(time, median of the rounds)\n",
                   median(joined(qt)), median(joined(curl)), median(joined(plain)),
                   pairedRatio(qt, curl), pairedRatio(plain, curl));
    }
    return 0;
}

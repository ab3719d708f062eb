// Time of one small form exchange with sitesim on a reused connection:
// syncPostForm against curl to the same server, in interleaved rounds of the
// same run. curl's time is also what sitesim takes to answer.
//
//   siteexchangebench [--rounds N] [--requests N]
#include "site/syncrequest.h"
#include "tools/sitesim/sitesim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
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

// One curl process sends all requests on one connection ("--next").
std::vector<double> curlRound(const QUrl &url, int requests)
{
    QStringList arguments;
    for (int i = 0; i <= requests; ++i) {
        if (i > 0)
            arguments << QStringLiteral("--next");
        arguments << QStringLiteral("-s") << QStringLiteral("-o") << QStringLiteral("/dev/null")
                  << QStringLiteral("-w") << QStringLiteral("%{time_total}\\n")
                  << QStringLiteral("--data") << formBody << url.toString();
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption roundsOption(
        QStringLiteral("rounds"), QStringLiteral("rounds of each side"), QStringLiteral("N"), "5");
    const QCommandLineOption requestsOption(QStringLiteral("requests"),
        QStringLiteral("exchanges a round"), QStringLiteral("N"), "20");
    parser.addOptions({ roundsOption, requestsOption });
    parser.process(app);
    const int rounds = parser.value(roundsOption).toInt();
    const int requests = parser.value(requestsOption).toInt();

    sitesim::Server server;
    if (!server.start())
        qFatal("sitesim did not start");
    server.answer(formPath, sitesim::Answer::json(R"({"list":["a||1||b||c"]})"));
    const QUrl url(server.httpBase() + QLatin1String(formPath));

    std::vector<double> qt, curl;
    QNetworkAccessManager manager;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<double> q = qtRound(manager, url, requests);
        const std::vector<double> c = curlRound(url, requests);
        qt.insert(qt.end(), q.begin(), q.end());
        curl.insert(curl.end(), c.begin(), c.end());
    }
    QTextStream out(stdout);
    out << "small form POST to sitesim over http on a reused connection, " << rounds << " x "
        << requests << " exchanges a side, interleaved rounds\n";
    out << QString::asprintf("syncPostForm: median %.2f ms\n", median(qt));
    out << QString::asprintf("curl:         median %.2f ms (sitesim's answer time)\n", median(curl));
    out << QString::asprintf("ratio syncPostForm / curl: %.2f\n", median(qt) / median(curl));
    return 0;
}

// Time of one small form exchange with sitesim on a reused connection:
// syncPostForm against curl to the same server, in interleaved rounds of the
// same run. curl's time is also what sitesim takes to answer. The same form
// posted through QNetworkAccessManager (what the site functions used before
// they had a client of their own) is timed beside them.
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption roundsOption(
        QStringLiteral("rounds"), QStringLiteral("rounds of each side"), QStringLiteral("N"), "5");
    const QCommandLineOption requestsOption(
        QStringLiteral("requests"), QStringLiteral("exchanges a round"), QStringLiteral("N"), "20");
    parser.addOptions({ roundsOption, requestsOption });
    parser.process(app);
    const int rounds = parser.value(roundsOption).toInt();
    const int requests = parser.value(requestsOption).toInt();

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
        << " exchanges a side, interleaved rounds (medians)\n";
    for (const QString &base : { server.httpBase(), server.httpsBase() }) {
        const QUrl url(base + QLatin1String(formPath));
        std::vector<double> qt, curl, plain;
        QNetworkAccessManager manager, other;
        for (int round = 0; round < rounds; ++round) {
            const std::vector<double> q = qtRound(manager, url, requests);
            const std::vector<double> c = curlRound(url, requests, caFile);
            const std::vector<double> p = managerRound(other, url, requests);
            qt.insert(qt.end(), q.begin(), q.end());
            curl.insert(curl.end(), c.begin(), c.end());
            plain.insert(plain.end(), p.begin(), p.end());
        }
        out << url.scheme().leftJustified(6)
            << QString::asprintf("syncPostForm %.3f ms, curl %.3f ms (sitesim's answer time), "
                                 "ratio %.2f; QNetworkAccessManager %.3f ms (%.2f x curl)\n",
                   median(qt), median(curl), median(qt) / median(curl), median(plain),
                   median(plain) / median(curl));
    }
    return 0;
}

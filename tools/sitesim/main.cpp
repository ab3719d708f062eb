// sitesim: serves the local stand-in of the site until it is stopped, and
// writes a site.conf that points the programs at it.
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/installer.h"
#include "tools/sitesim/sitesim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

namespace {
// The signal handler stores to this and main's loop reads it. A volatile sig_atomic_t is a type a
// handler may write at any moment, and volatile makes the loop read it afresh.
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int)
{
    stopRequested = 1;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the Paxendo site"));
    parser.addHelpOption();
    const QCommandLineOption confOption(
        QStringLiteral("conf"), QStringLiteral("site.conf to write"), QStringLiteral("path"));
    const QCommandLineOption httpOption(QStringLiteral("http-port"),
        QStringLiteral("HTTP port (0: any)"), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption httpsOption(QStringLiteral("https-port"),
        QStringLiteral("HTTPS port (0: any)"), QStringLiteral("port"), QStringLiteral("0"));
    parser.addOptions({ confOption, httpOption, httpsOption });
    parser.process(app);

    sitesim::Server server;
    // Handlers go in before the ports open, so the first request already finds them.
    sitesim::installEndpoints(server);
    // toUShort() gives 0 for text that is not a number from 0 to 65535, and 0 asks for a free
    // port.
    if (!server.start(parser.value(httpOption).toUShort(), parser.value(httpsOption).toUShort())) {
        QTextStream(stderr) << "sitesim: cannot listen\n";
        return 1;
    }
    // Written after start(), because the file names the real ports and a port asked for as 0 is
    // known only once bound.
    if (parser.isSet(confOption)) {
        // The programs trust the stand-in installer through the publisher key named here.
        const QString confPath = parser.value(confOption);
        const QByteArray publisher = sitesim::writePublisherKey(confPath);
        if (publisher.isEmpty() || !sitesim::writeSiteConf(server, confPath, publisher)) {
            QTextStream(stderr) << "sitesim: cannot write " << confPath << "\n";
            return 1;
        }
    }
    // endl flushes, so a program reading this through a pipe sees the addresses at once.
    QTextStream(stdout) << "sitesim: " << server.httpBase() << " " << server.httpsBase()
                        << Qt::endl;

    // From here on both signals merely set the flag, so the loop ends and stop() runs.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    while (!stopRequested)
        pause();
    server.stop();
    return 0;
}

// uploadagent: the resident program of a user that owns every upload. The
// upload engine hands it the jobs; it keeps them in its queue and sends the
// files to the site's tus endpoint, showing their progress when a display is
// there and only logging when none is.
#include "agent/agentlog.h"
#include "agent/agentmain.h"
#include "agent/agentprocess.h"
#include "agent/agenttray.h"
#include "agent/uploadprogresswindow.h"
#include "agent/uploadscheduler.h"
#include "data/settingskeys.h"

#include <QApplication>
#include <QJsonArray>
#include <QNetworkProxyFactory>

#include <algorithm>
#include <memory>

namespace {

WindowReport showWindow(UploadScheduler *scheduler, const QStringList &notices)
{
    // Both live until the program ends.
    auto *window = new UploadProgressWindow(scheduler);
    auto *tray = new AgentTray(scheduler, window, window);
    // Files left from the last run are under way again: show them.
    const QList<QueuedFile> files = scheduler->files();
    if (std::any_of(files.cbegin(), files.cend(),
            [](const QueuedFile &file) { return !file.isFinished(); }))
        window->show();
    if (!notices.isEmpty())
        tray->announce(notices.first(), notices.mid(1).join(QLatin1Char('\n')));
    return [window, tray] {
        return QJsonObject { { QStringLiteral("visible"), window->isVisible() },
            { QStringLiteral("total"), window->totalText() },
            { QStringLiteral("rows"), QJsonArray::fromStringList(window->rowTexts()) },
            { QStringLiteral("failure"), window->failureText() },
            { QStringLiteral("geometry"),
                QJsonArray { window->frameGeometry().x(), window->frameGeometry().y(),
                    window->frameGeometry().width(), window->frameGeometry().height() } },
            { QStringLiteral("toolTip"), tray->toolTip() },
            { QStringLiteral("message"), tray->lastMessage() },
            { QStringLiteral("messages"), QJsonArray::fromStringList(tray->messages()) } };
    };
}

} // namespace

int main(int argc, char *argv[])
{
    AgentProcess::restrictNewFiles();
    const bool withWindow = AgentProcess::hasDisplay();
    if (withWindow)
        AgentProcess::paintWithoutOpenGl();
    std::unique_ptr<QCoreApplication> app(
        withWindow ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    if (withWindow)
        QApplication::setQuitOnLastWindowClosed(false);
    // The system's proxy for each scheme, as the other programs use it.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    initSettingsStore();
    QString logError;
    if (!AgentLog::install(logError))
        qCWarning(lcAgent).noquote() << "[uploadagent] 로그 파일을 열 수 없습니다:" << logError;
    return runAgent(withWindow ? WindowFactory(showWindow) : WindowFactory());
}

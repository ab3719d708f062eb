// uploadagent: the resident program of a user that owns every upload. The
// upload engine hands it the jobs; it keeps them in its queue and sends the
// files to the site's tus endpoint, showing their progress when a display is
// there and only logging when none is.
#include "agent/agentautostart.h"
#include "agent/agentlog.h"
#include "agent/agentmain.h"
#include "agent/agentprocess.h"
#include "agent/agenttray.h"
#include "agent/uploadprogresswindow.h"
#include "agent/uploadscheduler.h"
#include "base/programcommandline.h"
#include "base/qttranslation.h"
#include "data/settingskeys.h"
#include "frame/accessibilitybus.h"
#include "frame/desktopidentity.h"
#include "frame/widgetutilities.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFontInfo>
#include <QJsonArray>
#include <QNetworkProxyFactory>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// shown: "--window", started from the menu, the seller asked for the window.
AgentWindow makeWindow(
    UploadScheduler *scheduler, const QStringList &notices, bool hidden, bool shown)
{
    // Both live until the program ends.
    auto *window = new UploadProgressWindow(scheduler);
    auto *tray = new AgentTray(scheduler, window, window);
    // Files left from the last run are under way again: show them, unless
    // the session is only starting (the tray icon tells of them then).
    if (shown || (!hidden && scheduler->hasUnfinished()))
        window->show();
    if (!notices.isEmpty())
        tray->announce(notices.first(), notices.mid(1).join(QLatin1Char('\n')));
    const auto report = [window, tray] {
        return QJsonObject { { QStringLiteral("visible"), window->isVisible() },
            { QStringLiteral("total"), window->totalText() },
            { QStringLiteral("rows"), QJsonArray::fromStringList(window->rowTexts()) },
            { QStringLiteral("failure"), window->failureText() },
            { QStringLiteral("geometry"),
                QJsonArray { window->frameGeometry().x(), window->frameGeometry().y(),
                    window->frameGeometry().width(), window->frameGeometry().height() } },
            { QStringLiteral("devicePixelRatio"), window->devicePixelRatioF() },
            { QStringLiteral("fontFamily"), QFontInfo(window->font()).family() },
            { QStringLiteral("toolTip"), tray->toolTip() },
            { QStringLiteral("message"), tray->lastMessage() },
            { QStringLiteral("messages"), QJsonArray::fromStringList(tray->messages()) },
            { QStringLiteral("notifiedBy"), tray->lastChannel() } };
    };
    return { report, [window] { window->bringToFront(); } };
}

// "--autostart on|off": the user's autostart entry, then the end.
int setAutostart(int argc, char *argv[], bool on)
{
    QCoreApplication app(argc, argv);
    initSettingsStore();
    QString error;
    if (!AgentAutostart::set(on, QCoreApplication::applicationFilePath(), error)) {
        std::fprintf(stderr, "uploadagent: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const QString done = on ? QStringLiteral("로그인하면 업로드 에이전트가 시작됩니다: %1")
                                  .arg(AgentAutostart::userEntryPath())
                            : QStringLiteral("로그인해도 업로드 에이전트가 시작되지 않습니다");
    std::printf("%s\n", done.toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before anything starts: --help and --version answer without a
    // display and without starting the agent.
    ProgramCommandLine commandLine(QStringLiteral("uploadagent"),
        QStringLiteral("사용자의 업로드를 맡아 tus로 파일을 보내는 상주 프로그램입니다."));
    commandLine.acceptWindowSystemOptions();
    const QCommandLineOption autostartOption(QStringLiteral("autostart"),
        QStringLiteral("로그인할 때 시작할지 정합니다 (on, off)"), QStringLiteral("on|off"));
    // Written into the autostart entry, not typed by anyone.
    QCommandLineOption autostartedOption(
        AgentAutostart::startedAtLogin, QStringLiteral("로그인할 때 시작되었습니다"));
    autostartedOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption windowOption(
        QStringLiteral("window"), QStringLiteral("보낼 파일이 없어도 진행 창을 보입니다"));
    commandLine.addOption(autostartOption);
    commandLine.addOption(windowOption);
    commandLine.addOption(autostartedOption);
    if (const std::optional<int> answered
        = commandLine.answer(ProgramCommandLine::arguments(argc, argv)))
        return *answered;
    const QCommandLineParser &parser = commandLine.parser();
    const QString choice = parser.value(autostartOption);
    if (parser.isSet(autostartOption) && choice != QLatin1String("on")
        && choice != QLatin1String("off")) {
        std::fprintf(stderr, "uploadagent: 사용법: uploadagent [--autostart on|off]\n");
        return ProgramCommandLine::badUsage;
    }
    AgentProcess::restrictNewFiles();
    AgentProcess::failWritesPastSizeLimit();
    if (parser.isSet(autostartOption))
        return setAutostart(argc, argv, choice == QLatin1String("on"));

    const bool withWindow = AgentProcess::hasDisplay();
    if (withWindow) {
        AgentProcess::paintWithoutOpenGl();
        // Sharp at any scale, as stowline's windows.
        prepareHighDpi();
    }
    std::unique_ptr<QCoreApplication> app(
        withWindow ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    if (withWindow) {
        QApplication::setQuitOnLastWindowClosed(false);
        DesktopIdentity::identify(QStringLiteral("com.paxendo.uploadagent"),
            QStringLiteral("uploadagent"), QStringLiteral("팍센도 업로드 에이전트"));
        publishAccessibilityBus();
        loadProductFonts();
    }
    QTranslator translator;
    installQtTranslation(translator);
    // The system's proxy for each scheme, as the other programs use it.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    initSettingsStore();
    QString logError;
    if (!AgentLog::install(logError))
        qCWarning(lcAgent).noquote() << "[uploadagent] 로그 파일을 열 수 없습니다:" << logError;
    const bool shown = parser.isSet(windowOption);
    const WindowFactory factory
        = [shown](UploadScheduler *scheduler, const QStringList &notices, bool hidden) {
              return makeWindow(scheduler, notices, hidden, shown);
          };
    return runAgent(withWindow ? factory : WindowFactory(), parser.isSet(autostartedOption));
}

/*
 * Carries out a parsed command line: registration or its removal, or else an update check followed
 * by the handling of a URL. runHandlerCommandLine() runs on the core application and puts what
 * still needs a window into HandlerRun. showInstallerWindow() and showNotice() create a
 * QApplication of their own for that, so the core application must be gone by then. The URLs are
 * checked before the update check puts the arguments into the updater's parameters.
 */
#include "handler/handlercommandline.h"

#include "base/programcommandline.h"
#include "base/qttranslation.h"
#include "base/utilities.h"
#include "frame/widgetutilities.h"
#include "handler/handlerlog.h"
#include "handler/quoteargument.h"
#include "handler/schemeregistrar.h"
#include "handler/urlaction.h"
#include "handler/urlcheck.h"
#include "update/versioncheck.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QTranslator>
#include <QUrl>

#include <memory>

const QString handlerScheme = QStringLiteral("paxendoupload");
const QString handlerDisplayName = QStringLiteral("Paxendo 업로드 프로그램");

namespace {

const QLatin1String registerName("register");
const QLatin1String unregisterName("unregister");

void logWithScheme(const char *text)
{
    qCInfo(lcHandler).noquote() << text << handlerScheme;
}

// Looking first makes a repeated registration succeed without writing anything. The result is the
// exit code.
int registerScheme(const SchemeRegistrar &registrar)
{
    const QString program = QCoreApplication::applicationFilePath();
    if (registrar.isRegistered(program)) {
        logWithScheme("스키마 이미 등록됨(변경 없음):");
        return 0;
    }
    const bool registered = registrar.registerHandler(program);
    logWithScheme(registered ? "스키마 등록 완료:" : "스키마 등록 실패:");
    return registered ? 0 : 1;
}

int unregisterScheme(const SchemeRegistrar &registrar)
{
    const bool removed = registrar.unregisterHandler();
    logWithScheme(removed ? "스키마 해제 완료:" : "스키마 해제 실패:");
    return removed ? 0 : 1;
}

QString usageText()
{
    return QStringLiteral("사용법:\n"
                          "  hovlink --register      스키마 등록\n"
                          "  hovlink --unregister    스키마 해제\n"
                          "  hovlink <%1://...>       URL 처리")
        .arg(handlerScheme);
}

// Every positional argument reaches the updater's command line on a hand-over,
// so each must pass the check, not only the URL that is handled.
bool argumentsAreAcceptable(const QStringList &urls)
{
    // One refusal rejects the whole command line. An empty list passes, so a call without a URL
    // still gets its update check.
    for (const QString &url : urls) {
        const QString refusal = urlRefusal(url);
        if (!refusal.isEmpty()) {
            qCWarning(lcHandler).noquote() << "[hovlink] URL을 처리하지 않습니다 :" << refusal;
            return false;
        }
    }
    return true;
}

VersionCheck::Finding checkForUpdate(QSettings &settings)
{
    QNetworkAccessManager manager;
    // The setting applies to the whole application and has to be in place before the manager sends
    // its first request.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QString parameters = updaterParameters(QCoreApplication::arguments().mid(1));
    return VersionCheck::check(&manager, settings, parameters);
}

} // namespace

// The single argument "a b" gives /WEB "a b"; without arguments the result is just /WEB.
QString updaterParameters(const QStringList &arguments)
{
    QStringList parameters { QStringLiteral("/WEB") };
    for (const QString &argument : arguments)
        parameters.append(quoteArgument(argument));
    return parameters.join(QLatin1Char(' '));
}

void describeHandlerCommandLine(ProgramCommandLine &commandLine)
{
    commandLine.addOption(QCommandLineOption(registerName,
        QStringLiteral("현재 실행 파일을 %1:// 스키마 핸들러로 등록").arg(handlerScheme)));
    commandLine.addOption(QCommandLineOption(
        unregisterName, QStringLiteral("%1:// 스키마 핸들러 등록 해제").arg(handlerScheme)));
    commandLine.addPositionalArgument(
        QStringLiteral("url"), QStringLiteral("처리할 %1:// URL").arg(handlerScheme));
}

HandlerRun runHandlerCommandLine(const QCommandLineParser &parser, QSettings &settings)
{
    const SchemeRegistrar registrar(handlerScheme, handlerDisplayName);
    HandlerRun run;
    // With both options given, registration wins and removal is not looked at.
    if (parser.isSet(registerName)) {
        run.exitCode = registerScheme(registrar);
        return run;
    }
    if (parser.isSet(unregisterName)) {
        run.exitCode = unregisterScheme(registrar);
        return run;
    }
    const QStringList urls = parser.positionalArguments();
    // A refusal ends with exit code 0, no installer and no notice; the log line is its only trace.
    if (!argumentsAreAcceptable(urls))
        return {};
    // The installer takes over once it is shown; the updater took over already.
    const VersionCheck::Finding finding = checkForUpdate(settings);
    // Set before the installer branch, because showInstallerWindow() needs it when the installer
    // does not start. It is empty when no URL was given, and only the first URL is handled.
    run.url = urls.value(0);
    if (finding.outcome == VersionCheck::Outcome::InstallerOffered) {
        run.installer = finding.installer;
        return run;
    }
    if (finding.outcome != VersionCheck::Outcome::Continue)
        return {};
    QStringList notices { finding.notice };
    if (urls.isEmpty())
        qCInfo(lcHandler).noquote() << usageText();
    else
        notices.append(handleUrl(QUrl(run.url)));
    // Either notice can be empty; removing those keeps blank lines out of the joined text, so an
    // empty one and "x" give just "x".
    notices.removeAll(QString());
    run.notice = notices.join(QLatin1Char('\n'));
    return run;
}

int showInstallerWindow(int &argc, char **argv, const HandlerRun &run)
{
    // Without a window system the widget application would abort the process.
    std::unique_ptr<QApplication> app;
    // Declared after the application pointer, so it is destroyed first, while the application
    // still exists.
    QTranslator translator;
    if (hasWindowSystem()) {
        app = std::make_unique<QApplication>(argc, argv);
        installQtTranslation(translator);
    }
    // run.installer must hold a value here; main() calls this function only when it does.
    const VersionCheck::Outcome outcome = VersionCheck::showInstaller(*run.installer);
    if (outcome == VersionCheck::Outcome::Continue && !run.url.isEmpty()) {
        const QString notice = handleUrl(QUrl(run.url));
        if (!notice.isEmpty())
            showAlert(notice);
    }
    return outcome == VersionCheck::Outcome::InstallerNeedsDisplay ? 1 : 0;
}

void showNotice(int &argc, char **argv, const QString &notice)
{
    qCWarning(lcHandler).noquote() << "[hovlink] 알림 :" << notice;
    // The offscreen and minimal platforms have no one to read an alert.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The variable may carry options after the platform's name, separated by a colon, hence the
    // comparison by prefix.
    if (!hasWindowSystem() || platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return;
    const QApplication app(argc, argv);
    QTranslator translator;
    installQtTranslation(translator);
    showAlert(notice);
}

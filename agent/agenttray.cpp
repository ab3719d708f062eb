#include "agent/agenttray.h"

#include "agent/desktopnotification.h"
#include "agent/uploadprogresswindow.h"
#include "agent/uploadscheduler.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The product's upload mark: a white arrow on a rounded blue square, drawn
// on a grid of 64.
void paintMark(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4F, 0x7A, 0xFA));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    QPainterPath arrow;
    arrow.moveTo(32, 12);
    arrow.lineTo(50, 32);
    arrow.lineTo(38, 32);
    arrow.lineTo(38, 52);
    arrow.lineTo(26, 52);
    arrow.lineTo(26, 32);
    arrow.lineTo(14, 32);
    arrow.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
}

// The mark drawn at each size a tray asks for at 100 %, 150 % and 200 %
// (16 to 48 device pixels), so that no size is a scaled copy of another.
QIcon trayIcon()
{
    QIcon icon;
    for (const int size : { 16, 20, 22, 24, 32, 36, 40, 44, 48, 64 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.scale(size / 64.0, size / 64.0);
        paintMark(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

AgentTray::AgentTray(UploadScheduler *scheduler, UploadProgressWindow *window, QObject *parent)
    : QObject(parent)
    , m_icon(trayIcon())
{
    const auto showTotal = [this](const QString &total) {
        m_icon.setToolTip(QStringLiteral("Paxendo 업로드\n") + total);
    };
    showTotal(window->totalText());
    connect(window, &UploadProgressWindow::totalChanged, this, showTotal);
    connect(&m_icon, &QSystemTrayIcon::activated, window,
        [window](QSystemTrayIcon::ActivationReason reason) {
            // The context menu opens by itself.
            if (reason != QSystemTrayIcon::Context)
                window->bringToFront();
        });
    connect(scheduler, &UploadScheduler::jobFinished, this, &AgentTray::onJobFinished);
    const auto queueRebuilt = [this](const QString &text) {
        announce(QStringLiteral("업로드 큐를 복구했습니다"), text);
    };
    connect(scheduler, &UploadScheduler::queueNotice, this, queueRebuilt);
    const auto writesStopped
        = [this](const QString &text) { announce(QStringLiteral("업로드를 멈췄습니다"), text); };
    connect(scheduler, &UploadScheduler::writesStopped, this, writesStopped);
    connect(scheduler, &UploadScheduler::writesResumed, this, [this](const QString &text) {
        notify(QStringLiteral("업로드를 이어 갑니다"), text, false);
    });
    buildMenu(scheduler, window);
    m_icon.show();
    // A queue rebuilt at start was rebuilt before the icon was there, and
    // the disk may have refused a write already.
    for (const QString &text : scheduler->rebuildNotices())
        queueRebuilt(text);
    if (!scheduler->stoppedText().isEmpty())
        writesStopped(scheduler->stoppedText());
}

void AgentTray::buildMenu(UploadScheduler *scheduler, UploadProgressWindow *window)
{
    // Windows of their own, which the progress window's style sheet does
    // not reach: the product's face is named here, for the menu and for the
    // balloon Qt makes for each notice where no notification service runs.
    QFont font = m_menu.font();
    font.setFamily(QStringLiteral("WebSubsetFont"));
    m_menu.setFont(font);
    QApplication::setFont(font, "QBalloonTip");
    m_menu.addAction(QStringLiteral("진행 창 열기"), window, &UploadProgressWindow::bringToFront);
    m_menu.addSeparator();
    m_menu.addAction(QStringLiteral("모두 일시정지"), scheduler, &UploadScheduler::pauseAll);
    m_menu.addAction(QStringLiteral("모두 재개"), scheduler, &UploadScheduler::resumeAll);
    m_menu.addSeparator();
    // The files under way stop; the next start goes on from the server's offsets.
    m_menu.addAction(QStringLiteral("종료"), qApp, &QCoreApplication::quit);
    m_icon.setContextMenu(&m_menu);
}

void AgentTray::onJobFinished(qint64, int done, int failed)
{
    const QString title = failed ? QStringLiteral("업로드가 끝났습니다 (실패 있음)")
                                 : QStringLiteral("업로드가 끝났습니다");
    const QString text = failed ? QStringLiteral("파일 %1개 완료, %2개 실패").arg(done).arg(failed)
                                : QStringLiteral("파일 %1개를 모두 보냈습니다").arg(done);
    notify(title, text, failed > 0);
}

void AgentTray::announce(const QString &title, const QString &text)
{
    notify(title, text, true);
}

// The desktop's notification service first; the tray's balloon where there is none.
void AgentTray::notify(const QString &title, const QString &text, bool urgent)
{
    remember(title, text);
    DesktopNotification::send(title, text, urgent, this, [this, title, text, urgent](bool sent) {
        m_lastChannel = sent ? QStringLiteral("desktop") : QStringLiteral("tray");
        if (!sent)
            m_icon.showMessage(
                title, text, urgent ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
    });
}

void AgentTray::remember(const QString &title, const QString &text)
{
    constexpr int kept = 16;
    m_messages.append(title + QLatin1Char('\n') + text);
    if (m_messages.size() > kept)
        m_messages.removeFirst();
}

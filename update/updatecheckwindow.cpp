/*
 * Builds the whole window hidden and leaves its appearance to a timer started last. Deleting the
 * window before the time-out stops the timer too, so nothing is shown; once visible, nothing here
 * closes it again.
 */
#include "update/updatecheckwindow.h"

#include "base/utilities.h"
#include "frame/busyindicator.h"
#include "frame/dialogplacement.h"
#include "resources/paxendoresources.h"
#include "update/updatecard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UpdateCheckWindow::UpdateCheckWindow(const QString &windowTitle, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("updateCheckWindow"));
    setWindowTitle(windowTitle);
    setAttribute(Qt::WA_TranslucentBackground);
    // The style sheet below is read from a resource path, so the resources come first.
    initPaxendoResources();
    QString sheet;
    appendStyleSheet(sheet, QStringLiteral(":/qss/installdownloaddialog.qss"));
    setStyleSheet(sheet);

    QFrame *card = addUpdateCard(this, 320);

    auto *busy = new QLabel;
    busy->setFixedSize(36, 36);
    (new BusyIndicator(busy))->start();
    auto *title = new QLabel(QStringLiteral("업데이트 확인 중"));
    title->setObjectName(QStringLiteral("titleLabel"));
    auto *message
        = new QLabel(QStringLiteral("새 버전이 있는지 확인하고 있습니다.\n잠시만 기다려 주세요."));
    message->setObjectName(QStringLiteral("messageLabel"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(title);
    texts->addWidget(message);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(28, 26, 28, 26);
    layout->setSpacing(18);
    layout->addWidget(busy, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);

    // A repeating timer would place and show the window again every 500 ms.
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        // The size must be final before the window is placed, and placing it before show() keeps
        // it from jumping on the screen.
        adjustSize();
        DialogPlacement::place(this);
        show();
    });
    m_delay.start(showDelayMs);
}

/*
 * Plays a GIF with QMovie and paints its current frame in a widget laid over its parent. The
 * constructor picks the picture and fixes the size; after that each new frame schedules a repaint,
 * and an event filter on the parent recentres the widget when the parent is resized.
 */
#include "frame/busyindicator.h"

#include "resources/paxendoresources.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMovie>
#include <QPainter>

namespace {

const QString plainPicture = QStringLiteral(":/images/ajax-loader.gif");
const QString twinPicture = QStringLiteral(":/images/ajax-loader@2x.gif");

} // namespace

BusyIndicator::BusyIndicator(QWidget *covered)
    : QWidget(covered)
{
    initPaxendoResources();
    const bool twin = qApp->devicePixelRatio() > 1 && QFile::exists(twinPicture);
    m_ratio = twin ? 2 : 1;
    m_movie = new QMovie(twin ? twinPicture : plainPicture, QByteArray(), this);
    // The movie has no image to measure before its first frame is loaded. A twin of 64 by 64
    // pixels, for example, gives a widget of 32 by 32.
    m_movie->jumpToFrame(0);
    setFixedSize(m_movie->currentImage().size() / m_ratio);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    covered->installEventFilter(this);
    hide();
}

void BusyIndicator::start()
{
    centre();
    raise();
    show();
    m_movie->start();
}

void BusyIndicator::stop()
{
    m_movie->stop();
    hide();
}

bool BusyIndicator::isTurning() const
{
    return m_movie->state() == QMovie::Running;
}

void BusyIndicator::centre()
{
    const QWidget *covered = parentWidget();
    move((covered->width() - width()) / 2, (covered->height() - height()) / 2);
}

bool BusyIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centre();
    return QWidget::eventFilter(watched, event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPixmap frame = m_movie->currentPixmap();
    // Without the ratio the twin would be drawn at double size and cut off by the widget's edges.
    frame.setDevicePixelRatio(m_ratio);
    QPainter(this).drawPixmap(0, 0, frame);
}

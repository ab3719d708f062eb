#pragma once

#include <QEasingCurve>
#include <QPoint>
#include <QStackedWidget>

class QAbstractAnimation;

// A stacked widget whose page changes are animated: the leaving page slides
// out while the arriving page slides in from the opposite side, and both fade
// during the first half of the movement. The current index changes only when
// the slide has ended; animationFinished() follows. A request made while a
// slide runs is dropped, not queued.
class SlidingStackedWidget : public QStackedWidget {
    Q_OBJECT

public:
    // The way the pages move; Automatic picks it from the order of the indexes.
    enum t_direction { MoveRight, MoveLeft, MoveDown, MoveUp, Automatic };
    Q_ENUM(t_direction)

    explicit SlidingStackedWidget(QWidget *parent = nullptr);

signals:
    void animationFinished();

public slots:
    // The setters take effect at the next slide.
    void setSpeed(int speed);
    void setAnimation(QEasingCurve::Type animationtype);
    void setVerticalMode(bool vertical = true);
    void setWrap(bool wrap);
    bool slideInNext();
    bool slideInPrev();
    // An index past either end wraps around and imposes its own direction.
    void slideInIdx(int idx, t_direction direction = Automatic);
    void slideInWgt(QWidget *widget, t_direction direction = Automatic);
    void animationDoneSlot();

private:
    t_direction automaticDirection(int from, int to) const;
    QPoint offsetOf(t_direction direction) const;
    QAbstractAnimation *moveAnimation(QWidget *page, const QPoint &from, const QPoint &to) const;
    QAbstractAnimation *fadeAnimation(QWidget *page, qreal from, qreal to) const;

    int m_speed = 300;
    QEasingCurve::Type m_animationType = QEasingCurve::OutQuart;
    bool m_vertical = false;
    int m_now = 0;
    int m_next = 0;
    bool m_wrap = false;
    QPoint m_savedPosition;
    bool m_active = false;
};

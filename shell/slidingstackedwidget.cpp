/*
 * Animates a page change by moving and fading both pages in parallel, and switches the index only
 * afterwards. Requests by step or by index end in slideInWgt(), which turns the direction into an
 * offset, places the arriving page beside the current one and starts one animation group. When the
 * group finishes, animationDoneSlot() completes the switch from m_now, m_next and m_savedPosition.
 * m_active is set for that whole time and makes slideInWgt() ignore further requests.
 */
#include "shell/slidingstackedwidget.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

SlidingStackedWidget::SlidingStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
}

void SlidingStackedWidget::setSpeed(int speed)
{
    m_speed = speed;
}

void SlidingStackedWidget::setAnimation(QEasingCurve::Type animationtype)
{
    m_animationType = animationtype;
}

void SlidingStackedWidget::setVerticalMode(bool vertical)
{
    m_vertical = vertical;
}

void SlidingStackedWidget::setWrap(bool wrap)
{
    m_wrap = wrap;
}

bool SlidingStackedWidget::slideInNext()
{
    // On the last of three pages, index 2 equals count() - 1, so without wrapping nothing starts.
    // An empty stack (-1 >= -1) is refused here too.
    if (!m_wrap && currentIndex() >= count() - 1)
        return false;
    slideInIdx(currentIndex() + 1);
    return true;
}

bool SlidingStackedWidget::slideInPrev()
{
    if (!m_wrap && currentIndex() < 1)
        return false;
    slideInIdx(currentIndex() - 1);
    return true;
}

void SlidingStackedWidget::slideInIdx(int idx, t_direction direction)
{
    // With three pages, 3 becomes 0 and -1 becomes 2. By index order alone such a wrap would slide
    // the opposite way, hence the imposed direction.
    if (idx > count() - 1) {
        direction = m_vertical ? MoveDown : MoveLeft;
        idx %= count();
    } else if (idx < 0) {
        direction = m_vertical ? MoveUp : MoveRight;
        idx = (idx + count()) % count();
    }
    slideInWgt(widget(idx), direction);
}

void SlidingStackedWidget::slideInWgt(QWidget *widget, t_direction direction)
{
    if (m_active)
        return;
    const int now = currentIndex();
    const int next = indexOf(widget);
    if (now == next || next < 0)
        return;
    m_active = true;

    QWidget *leaving = this->widget(now);
    const QRect frame = frameRect();
    // The layout sizes only the current page, so a hidden one may still have an old size.
    widget->setGeometry(0, 0, frame.width(), frame.height());
    if (direction == Automatic)
        direction = automaticDirection(now, next);
    const QPoint offset = offsetOf(direction);
    const QPoint pNext = widget->pos();
    const QPoint pNow = leaving->pos();
    m_savedPosition = pNow;

    // In a frame 800 wide, MoveLeft gives an offset of -800: the arriving page runs from 800 to 0
    // while the leaving one runs from 0 to -800.
    widget->move(pNext - offset);
    widget->show();
    widget->raise();

    auto *group = new QParallelAnimationGroup(this);
    group->addAnimation(moveAnimation(leaving, pNow, pNow + offset));
    group->addAnimation(moveAnimation(widget, pNext - offset, pNext));
    group->addAnimation(fadeAnimation(leaving, 1, 0));
    group->addAnimation(fadeAnimation(widget, 0, 1));
    connect(
        group, &QParallelAnimationGroup::finished, this, &SlidingStackedWidget::animationDoneSlot);
    // Stored before start(), because animationDoneSlot() reads both.
    m_now = now;
    m_next = next;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlidingStackedWidget::animationDoneSlot()
{
    setCurrentIndex(m_next);
    QWidget *left = widget(m_now);
    left->hide();
    left->move(m_savedPosition);
    // Cleared before the signal, so that a directly connected slot can start the next slide.
    m_active = false;
    emit animationFinished();
}

SlidingStackedWidget::t_direction SlidingStackedWidget::automaticDirection(int from, int to) const
{
    if (from < to)
        return m_vertical ? MoveDown : MoveLeft;
    return m_vertical ? MoveUp : MoveRight;
}

QPoint SlidingStackedWidget::offsetOf(t_direction direction) const
{
    const QRect frame = frameRect();
    switch (direction) {
    case MoveRight:
        return QPoint(frame.width(), 0);
    case MoveLeft:
        return QPoint(-frame.width(), 0);
    case MoveDown:
        return QPoint(0, frame.height());
    case MoveUp:
        return QPoint(0, -frame.height());
    case Automatic:
        break;
    }
    return QPoint();
}

QAbstractAnimation *SlidingStackedWidget::moveAnimation(
    QWidget *page, const QPoint &from, const QPoint &to) const
{
    auto *animation = new QPropertyAnimation(page, "pos");
    animation->setDuration(m_speed);
    animation->setEasingCurve(m_animationType);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

// The effect goes as soon as its fade ends, so the page is drawn opaque again
// for the rest of its movement.
QAbstractAnimation *SlidingStackedWidget::fadeAnimation(QWidget *page, qreal from, qreal to) const
{
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(from);
    page->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity");
    // With the defaults the fade ends after 150 of 300 ms, when OutQuart has already covered about
    // 94 % of the way.
    animation->setDuration(m_speed / 2);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QPropertyAnimation::finished, effect, &QObject::deleteLater);
    return animation;
}

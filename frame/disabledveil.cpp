#include "frame/disabledveil.h"

#include <QEvent>
#include <QTimer>

DisabledVeil::DisabledVeil(QWidget *covered)
    : QWidget(covered)
{
    setObjectName(QStringLiteral("disabledVeil"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A plain widget draws the sheet's background only when asked to.
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::NoFocus);
    covered->installEventFilter(this);
    follow();
}

bool DisabledVeil::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::Resize:
        follow();
        break;
    case QEvent::ChildAdded:
        // A web view puts a new page widget on top when a page starts; the
        // veil goes above it once it is in place.
        QTimer::singleShot(0, this, &DisabledVeil::follow);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DisabledVeil::follow()
{
    const QWidget *covered = parentWidget();
    setGeometry(covered->rect());
    setVisible(!covered->isEnabled());
    raise();
}

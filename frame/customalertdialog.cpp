#include "frame/customalertdialog.h"

#include "frame/framelesswindowsmanager.h"
#include "frame/utilities.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QSpacerItem *buttonRowSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

CustomAlertDialog::CustomAlertDialog(QWidget *parent)
    : QDialog(parent)
{
    // The native window must exist before the first show, which hands it to
    // the frameless layer.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    createWinId();
    setupForm();
    connect(m_positiveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_negativeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CustomAlertDialog::setAlertText(const QString &text)
{
    m_alertLabel->setText(text);
}

void CustomAlertDialog::setPositiveButtonText(const QString &text)
{
    m_positiveButton->setText(text);
}

void CustomAlertDialog::setNegativeButtonText(const QString &text)
{
    m_negativeButton->setText(text);
}

void CustomAlertDialog::hideNegativeButton()
{
    m_negativeButton->hide();
}

void CustomAlertDialog::setupForm()
{
    setObjectName(QStringLiteral("CustomAlertDialog"));
    resize(474, 229);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setWindowTitle(QStringLiteral("CustomAlertDialog"));

    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_leftBar = createFrame("leftBar", QSizePolicy::Fixed);
    m_leftBar->setMinimumSize(8, 0);
    m_leftBar->setMaximumSize(8, QWIDGETSIZE_MAX);
    horizontalLayout->addWidget(m_leftBar);
    m_frameAlert = createFrame("frameAlert", QSizePolicy::Preferred);
    horizontalLayout->addWidget(m_frameAlert);

    auto *verticalLayout = new QVBoxLayout(m_frameAlert);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(55);
    verticalLayout->setContentsMargins(78, 68, 78, 48);
    m_alertLabel = new QLabel(QStringLiteral("ID와 비밀번호를 다시 확인해 주세요."), m_frameAlert);
    m_alertLabel->setObjectName(QStringLiteral("alertLabel"));
    m_alertLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_alertLabel->setAlignment(Qt::AlignCenter);
    m_alertLabel->setWordWrap(false);
    verticalLayout->addWidget(m_alertLabel);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonRow->setSpacing(8);
    buttonRow->setSizeConstraint(QLayout::SetMinAndMaxSize);
    buttonRow->addItem(buttonRowSpacer());
    m_positiveButton = createButton("positiveButton", QStringLiteral("확인"));
    buttonRow->addWidget(m_positiveButton, 0, Qt::AlignCenter);
    m_negativeButton = createButton("negativeButton", QStringLiteral("취소"));
    buttonRow->addWidget(m_negativeButton, 0, Qt::AlignCenter);
    buttonRow->addItem(buttonRowSpacer());
    verticalLayout->addLayout(buttonRow);
}

QFrame *CustomAlertDialog::createFrame(const char *objectName, QSizePolicy::Policy horizontal)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QLatin1String(objectName));
    frame->setSizePolicy(horizontal, QSizePolicy::Preferred);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QPushButton *CustomAlertDialog::createButton(const char *objectName, const QString &text)
{
    auto *button = new QPushButton(text, m_frameAlert);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(104, 32);
    // A dialog's buttons would otherwise click themselves on Return while
    // they have the focus; Return is meant to do nothing here.
    button->setAutoDefault(false);
    return button;
}

void CustomAlertDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return) {
        event->accept();
        return;
    }
    // The keypad's Enter clicks the focused button, as it does in any dialog;
    // the buttons leave it to the dialog since they are not auto-default.
    if (event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget());
            button && button->isVisible()) {
            event->accept();
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void CustomAlertDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    registerFrameless();
}

void CustomAlertDialog::registerFrameless()
{
    QWindow *window = windowHandle();
    if (!window)
        qFatal("Failed to retrieve the window handle.");
    FramelessWindowsManager::addWindow(window);
    applyBorderMargins();
}

// The platform gives the border in device pixels; layouts and painting use
// device-independent ones.
qreal CustomAlertDialog::borderThickness() const
{
    return Utilities::getWindowVisibleFrameBorderThickness(winId()) / devicePixelRatioF();
}

void CustomAlertDialog::applyBorderMargins()
{
    setBorderMargins(qRound(borderThickness()));
}

// Callers fix the size to what the contents need before the first show; the
// border then comes on top of it, so a fixed size grows or shrinks with the
// margins instead of leaving a minimum above the maximum.
void CustomAlertDialog::setBorderMargins(int margin)
{
    const QMargins before = contentsMargins();
    const QMargins after(margin, margin, margin, margin);
    if (minimumSize() == maximumSize()) {
        const QMargins change = after - before;
        setFixedSize(
            size() + QSize(change.left() + change.right(), change.top() + change.bottom()));
    }
    setContentsMargins(after);
}

void CustomAlertDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // The border colour follows activation.
        update();
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        setBorderMargins(0);
    else if (!(windowState() & Qt::WindowMinimized))
        applyBorderMargins();
}

void CustomAlertDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (windowState() != Qt::WindowNoState || Utilities::isWin11OrGreater())
        return;
    const qreal t = borderThickness();
    const qreal w = width();
    const qreal h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(borderColor(), t, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(QLineF(0, 0, w, 0));
    painter.drawLine(QLineF(w - t, 0, w - t, h));
    painter.drawLine(QLineF(w, h - t, 0, h - t));
    painter.drawLine(QLineF(0, h, 0, 0));
}

QColor CustomAlertDialog::borderColor() const
{
    if (!isActiveWindow())
        return QColor(0x80, 0x80, 0x80);
    const Utilities::ColorizationArea area = Utilities::getColorizationArea();
    if (area == Utilities::ColorizationArea::TitleBarWindowBorder
        || area == Utilities::ColorizationArea::AllAreas)
        return Utilities::getColorizationColor();
    return Qt::black;
}

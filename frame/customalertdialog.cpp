/*
 * Builds the message box in code and turns its buttons into dialog results. The constructor runs
 * setupForm() before it connects the buttons, since that is where they are made; the setters can
 * therefore rely on the label and both buttons at once. keyPressEvent() settles what the keys do
 * and hands those it does not treat to FramelessDialog.
 */
#include "frame/customalertdialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a new spacer at each call, since a layout owns and deletes the items added to it. One at
// either end of the row keeps the buttons in the middle.
QSpacerItem *buttonRowSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

CustomAlertDialog::CustomAlertDialog(QWidget *parent)
    : FramelessDialog(parent)
{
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

// A hidden widget takes no room in its layout, so the positive button moves to the centre.
void CustomAlertDialog::hideNegativeButton()
{
    m_negativeButton->hide();
}

// The order matters: m_frameAlert has to exist before the label and the buttons, which are made as
// its children.
void CustomAlertDialog::setupForm()
{
    setObjectName(QStringLiteral("CustomAlertDialog"));
    resize(474, 229);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // What the task bar and screen readers call the window.
    setWindowTitle(QStringLiteral("Paxendo 알림"));

    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_leftBar = createFrame("leftBar", QSizePolicy::Fixed);
    // Equal minimum and maximum widths hold the bar at 8 pixels, while its height follows the
    // dialog.
    m_leftBar->setMinimumSize(8, 0);
    m_leftBar->setMaximumSize(8, QWIDGETSIZE_MAX);
    horizontalLayout->addWidget(m_leftBar);
    m_frameAlert = createFrame("frameAlert", QSizePolicy::Preferred);
    horizontalLayout->addWidget(m_frameAlert);

    auto *verticalLayout = new QVBoxLayout(m_frameAlert);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(55);
    // At the initial width of 474, the bar (8) and the side margins (156) leave at most 310 pixels
    // for the content; the two buttons and the gap between them take 216 of these.
    verticalLayout->setContentsMargins(78, 68, 78, 48);
    // This text stands until setAlertText() replaces it.
    m_alertLabel = new QLabel(QStringLiteral("ID와 비밀번호를 다시 확인해 주세요."), m_frameAlert);
    m_alertLabel->setObjectName(QStringLiteral("alertLabel"));
    m_alertLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_alertLabel->setAlignment(Qt::AlignCenter);
    // The text breaks only at its own line breaks, so a long line asks for a wider label instead
    // of wrapping.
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
    // Swallowed here because QDialog's own handler would reject the dialog on Escape.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return) {
        event->accept();
        return;
    }
    // The keypad's Enter clicks the focused button, as it does in any dialog;
    // the buttons leave it to the dialog since they are not auto-default.
    if (event->key() == Qt::Key_Enter) {
        // The focus may be nowhere or on another kind of widget; the key then goes on to the base
        // class. The visibility test matters because click() also works on a hidden button.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget());
            button && button->isVisible()) {
            event->accept();
            button->click();
            return;
        }
    }
    FramelessDialog::keyPressEvent(event);
}

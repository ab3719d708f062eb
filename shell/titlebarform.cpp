/*
 * Builds a title bar as one row without margins: icon, title, a stretching gap, then the three
 * window buttons, which share createWindowButton(). The widgets are children of the title-bar
 * widget, which deletes them, so the pointers kept in the struct are valid only as long as that
 * widget lives. No clicked signal is connected here.
 */
#include "shell/titlebarform.h"

#include "base/utilities.h"

#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// Serves as button size and icon size alike, so the picture may fill the whole button.
const QSize windowButtonSize(45, 30);

// A keyboard-only seller reaches the button by Tab (a click leaves the
// focus where it was) and presses it with Space or Enter.
QPushButton *createWindowButton(
    QWidget *titleBar, const char *objectName, const QIcon &icon, const QString &toolTip)
{
    auto *button = new QPushButton(titleBar);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(windowButtonSize);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::TabFocus);
    // Lets Enter press the focused button; without it a push button outside a dialog answers only
    // to Space.
    button->setAutoDefault(true);
    // Leaves a right click to the title bar, the button's parent.
    button->setContextMenuPolicy(Qt::NoContextMenu);
    button->setIcon(icon);
    button->setIconSize(windowButtonSize);
    // The picture is all a seller sees; a screen reader reads the name.
    button->setAccessibleName(toolTip == QLatin1String("close") ? QStringLiteral("닫기") : toolTip);
    button->setToolTip(toolTip);
    return button;
}

// Qt draws the On picture while a checkable button is checked, so the restore picture appears
// without any code that swaps icons.
QIcon maximizeRestoreIcon()
{
    QIcon icon;
    icon.addFile(
        QStringLiteral(":/images/button_maximize_black.svg"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(
        QStringLiteral(":/images/button_restore_black.svg"), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace

void TitleBarForm::setupUi(QWidget *titleBar)
{
    titleBar->setObjectName(QStringLiteral("TitleBar"));
    titleBar->resize(552, 31);
    titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleBar->setFixedHeight(31);
    QString sheet;
    appendStyleSheet(sheet, QStringLiteral(":/qss/titlebar.qss"));
    titleBar->setStyleSheet(sheet);

    horizontalLayout = new QHBoxLayout(titleBar);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    iconButton = new QPushButton(titleBar);
    iconButton->setObjectName(QStringLiteral("iconButton"));
    iconButton->setFixedSize(30, 30);
    iconButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    iconButton->setFocusPolicy(Qt::NoFocus);
    iconButton->setIcon(QIcon(QStringLiteral(":/icon/project.ico")));
    iconButton->setIconSize(QSize(18, 18));
    horizontalLayout->addWidget(iconButton);

    titleLabel = new QLabel(titleBar);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont font(QStringLiteral("맑은 고딕"), 10);
    font.setWeight(QFont::Normal);
    titleLabel->setFont(font);
    titleLabel->setText(QStringLiteral("Paxendo Razev Uploader"));
    horizontalLayout->addWidget(titleLabel);
    // Takes up the spare width, which keeps the window buttons at the right edge.
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    minimizeButton = createWindowButton(titleBar, "minimizeButton",
        QIcon(QStringLiteral(":/images/button_minimize_black.svg")), QStringLiteral("최소화"));
    horizontalLayout->addWidget(minimizeButton);
    maximizeButton = createWindowButton(
        titleBar, "maximizeButton", maximizeRestoreIcon(), QStringLiteral("최대화"));
    // Needed for the On picture of maximizeRestoreIcon(). A click flips the checked state by
    // itself, whatever the window does.
    maximizeButton->setCheckable(true);
    horizontalLayout->addWidget(maximizeButton);
    // createWindowButton() compares this tool tip with "close" to choose the accessible name; any
    // other text would become the name itself.
    closeButton = createWindowButton(titleBar, "closeButton",
        QIcon(QStringLiteral(":/images/button_close_black.svg")), QStringLiteral("close"));
    horizontalLayout->addWidget(closeButton);
}

/*
 * Lays out the header bar as one row between two horizontal lines and keeps its two changing
 * texts. The main window calls setPageTitle() when a slide of the work views ends and setUserId()
 * after a login. A click on the logout button is only passed on as fireLogout(); the main window
 * answers it by sliding back to the login page.
 */
#include "shell/seenheader.h"

#include "frame/widgetutilities.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

SeenHeader::SeenHeader(QWidget *parent)
    : QWidget(parent)
{
    setupForm();
    connect(m_logoutBtn, &QPushButton::clicked, this, &SeenHeader::fireLogout);
}

void SeenHeader::setupForm()
{
    setObjectName(QStringLiteral("SeenHeader"));
    resize(864, 148);
    setWindowTitle(QStringLiteral("SeenHeader"));

    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // Needs the column above to be installed already, as addLine() appends to layout(). The order
    // of calls places this line over the row and headerLine2 under it.
    m_headerLine = addLine("headerLine");

    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(10);
    // -1 keeps the style's own top and bottom margins.
    row->setContentsMargins(25, -1, 25, -1);
    column->addLayout(row);

    m_headerLabel = addLabel("headerLabel");
    m_headerLabel->setText(QStringLiteral("컨텐츠 등록"));
    row->addWidget(m_headerLabel, 0, Qt::AlignVCenter);
    // Takes up the spare width, at least 200, and so pushes the user's part to the right edge.
    row->addItem(new QSpacerItem(200, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    m_userImageLabel = addLabel("userImageLabel");
    m_userImageLabel->setPixmap(sharpPixmap(QStringLiteral(":/images/icon_user.png")));
    row->addWidget(m_userImageLabel, 0, Qt::AlignVCenter);
    m_userIdLabel = addLabel("userIdLabel");
    m_userIdLabel->setText(QStringLiteral("aaaaaaaa"));
    row->addWidget(m_userIdLabel, 0, Qt::AlignVCenter);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_logoutBtn = new QPushButton(QStringLiteral("로그아웃"), this);
    m_logoutBtn->setObjectName(QStringLiteral("logoutBtn"));
    row->addWidget(m_logoutBtn, 0, Qt::AlignVCenter);

    m_headerLine2 = addLine("headerLine2");
}

QFrame *SeenHeader::addLine(const char *objectName)
{
    auto *line = new QFrame(this);
    line->setObjectName(QLatin1String(objectName));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout()->addWidget(line);
    return line;
}

QLabel *SeenHeader::addLabel(const char *objectName)
{
    auto *label = new QLabel(this);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

// The indexes are those of stackBody: 0 for the upload view, 1 for the default set-up view. A page
// added there needs a case here, or the bar shows the error title.
void SeenHeader::setPageTitle(int pageIndex)
{
    switch (pageIndex) {
    case 0:
        m_headerLabel->setText(QStringLiteral("컨텐츠 등록"));
        break;
    case 1:
        m_headerLabel->setText(QStringLiteral("컨텐츠 기본 설정"));
        break;
    default:
        m_headerLabel->setText(QStringLiteral("헤더 타이틀 오류"));
        break;
    }
}

void SeenHeader::setUserId(const QString &userId)
{
    m_userId = userId;
    m_userIdLabel->setText(userId);
}

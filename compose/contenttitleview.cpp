/*
 * Lays out a 14-pixel check box and a title label in one row, the label taking the width that is
 * left: in a form 200 wide that is 200 - 8 - 14 - 16 - 8 = 154 pixels.
 */
#include "compose/contenttitleview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

ContentTitleView::ContentTitleView(QWidget *parent)
    : QWidget(parent)
    , m_checkBox(new QCheckBox(this))
    , m_label(new QLabel(this))
{
    // Object names give the style sheet something to select by, so renaming one can drop its
    // rules.
    setObjectName(QStringLiteral("ContentTitleView"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(16);
    layout->setContentsMargins(8, 0, 8, 0);

    m_checkBox->setObjectName(QStringLiteral("contentCheckbox"));
    m_checkBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_checkBox->setFixedSize(14, 14);
    layout->addWidget(m_checkBox);

    m_label->setObjectName(QStringLiteral("contentTitleLabel"));
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label takes whatever the cell leaves; the title is cut to fit.
    m_label->setMinimumWidth(1);
    layout->addWidget(m_label);
}

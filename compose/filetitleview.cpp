/*
 * Builds the template a file row's name cell is painted from: a small button at the left and a
 * label that takes the remaining width, with fixed margins and spacing.
 */
#include "compose/filetitleview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FileTitleView::FileTitleView(QWidget *parent)
    : QWidget(parent)
    , m_removeButton(new QPushButton(QStringLiteral("_"), this))
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("FileTitleView"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(5);
    layout->setContentsMargins(8, 0, 8, 0);

    m_removeButton->setObjectName(QStringLiteral("fileRemoveButton"));
    m_removeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_removeButton->setMaximumSize(14, 14);
    layout->addWidget(m_removeButton, 0, Qt::AlignLeft | Qt::AlignVCenter);

    m_label->setObjectName(QStringLiteral("fileTitleLabel"));
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // An explicit minimum replaces the label's own minimum size hint, so the layout may make it
    // narrower than its text.
    m_label->setMinimumWidth(1);
    layout->addWidget(m_label);
}

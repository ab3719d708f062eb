#include "compose/filetitleview.h"

#include "compose/elidedlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FileTitleView::FileTitleView(QStandardItem *item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_removeButton(new QPushButton(QStringLiteral("_"), this))
    , m_label(new QLabel(QStringLiteral("TextLabel"), this))
{
    setObjectName(QStringLiteral("FileTitleView"));
    setWindowTitle(QStringLiteral("FileTitleView"));
    resize(597, 66);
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
    m_label->setMinimumWidth(1);
    layout->addWidget(m_label);

    connect(m_removeButton, &QPushButton::clicked, this, &FileTitleView::onButtonClicked);
}

void FileTitleView::setTitle(const QString &title)
{
    m_title = title;
    showElided(m_label, m_title);
}

void FileTitleView::onButtonClicked()
{
    emit fireFileDeleteButtonClicked(m_item);
}

void FileTitleView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showElided(m_label, m_title);
}

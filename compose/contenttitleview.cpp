#include "compose/contenttitleview.h"

#include "compose/elidedlabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItem>

ContentTitleView::ContentTitleView(QStandardItem *item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_checkBox(new QCheckBox(this))
    , m_label(new QLabel(QStringLiteral("TextLabel"), this))
{
    setObjectName(QStringLiteral("ContentTitleView"));
    setWindowTitle(QStringLiteral("ContentTitleView"));
    resize(619, 108);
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
    // The label must be free to shrink below its text; the text is cut to fit.
    m_label->setMinimumWidth(1);
    layout->addWidget(m_label);

    m_checkBox->setChecked(item && item->data(CheckedRole).toBool());
    connect(m_checkBox, &QCheckBox::stateChanged, this, [this](int state) {
        if (m_item)
            m_item->setData(state == Qt::Checked, CheckedRole);
    });
}

void ContentTitleView::setTitle(const QString &title)
{
    m_title = title;
    showElided(m_label, m_title);
}

bool ContentTitleView::isChecked() const
{
    return m_checkBox->checkState() == Qt::Checked;
}

void ContentTitleView::setChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

void ContentTitleView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showElided(m_label, m_title);
}

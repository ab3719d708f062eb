/*
 * Puts a check box into a one-item row layout and turns its state changes into a signal that
 * carries the item given at construction, which is passed on without being read.
 */
#include "editor/customcheckbox.h"

#include <QCheckBox>
#include <QHBoxLayout>

CustomCheckBox::CustomCheckBox(QStandardItem *item, QWidget *parent)
    : QWidget(parent)
    , m_checkBox(new QCheckBox(this))
    , m_item(item)
{
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    // Only the left margin of the style's default survives; getContentsMargins accepts null for
    // the sides that are not wanted.
    int left = 0;
    row->getContentsMargins(&left, nullptr, nullptr, nullptr);
    row->setContentsMargins(left, 0, 0, 0);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    row->addWidget(m_checkBox);
    connect(m_checkBox, &QCheckBox::stateChanged, this, &CustomCheckBox::onStateChanged);
}

void CustomCheckBox::onStateChanged(int state)
{
    if (state == Qt::Checked)
        emit fireAdultCheckChanged(m_item, true);
    else if (state == Qt::Unchecked)
        emit fireAdultCheckChanged(m_item, false);
}

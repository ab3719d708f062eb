/*
 * Builds the minus, number and plus row and keeps the count behind it. Both buttons step through
 * setValue, which brings the count, the label and the signal together, so any other change of the
 * count has to go through it too.
 */
#include "editor/customspinbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CustomSpinBox::CustomSpinBox(QWidget *parent)
    : QFrame(parent)
    , m_numberLabel(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSizeConstraint(QLayout::SetFixedSize);
    setFixedHeight(28);
    setMinimumWidth(28);

    QPushButton *minus = newButton(QStringLiteral("minusButton"), QStringLiteral("-"));
    m_numberLabel->setObjectName(QStringLiteral("numberLabel"));
    m_numberLabel->setMinimumWidth(29);
    m_numberLabel->setAlignment(Qt::AlignCenter);
    m_numberLabel->setText(QString::number(m_value));
    QPushButton *plus = newButton(QStringLiteral("plushButton"), QStringLiteral("+"));
    row->addWidget(minus, 0, Qt::AlignVCenter);
    row->addWidget(m_numberLabel);
    row->addWidget(plus);

    connect(minus, &QPushButton::clicked, this, &CustomSpinBox::onMinusClicked);
    connect(plus, &QPushButton::clicked, this, &CustomSpinBox::onPlusClicked);
}

QPushButton *CustomSpinBox::newButton(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setFixedSize(28, 28);
    button->setIconSize(QSize(16, 16));
    return button;
}

void CustomSpinBox::setValue(int v)
{
    if (v == m_value)
        return;
    // Only the upper bound is clamped: at 3, setValue(9) stores and reports 5, while setValue(0)
    // fails the next test, leaves 3 and reports 3. At 5, setValue(9) reports 5 again, since the
    // early return compares the unclamped value.
    const int wanted = qMin(v, maximumValue);
    if (wanted >= minimumValue)
        m_value = wanted;
    m_numberLabel->setText(QString::number(m_value));
    emit fireValuChange(m_value);
}

void CustomSpinBox::onPlusClicked()
{
    if (m_value < maximumValue)
        setValue(m_value + 1);
}

void CustomSpinBox::onMinusClicked()
{
    if (minimumValue < m_value)
        setValue(m_value - 1);
}

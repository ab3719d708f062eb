/*
 * Calls the builder at the first show or the first build(), whichever comes first, and hands out
 * the kept widget from then on.
 */
#include "frame/deferredwidget.h"

#include <QVBoxLayout>

DeferredWidget::DeferredWidget(Builder builder, QWidget *parent)
    : QWidget(parent)
    , m_builder(std::move(builder))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QWidget *DeferredWidget::build()
{
    if (m_content)
        return m_content;
    // Kept before fireBuilt() is emitted, so a slot that calls build() gets this widget and not a
    // second one.
    m_content = m_builder(this);
    layout()->addWidget(m_content);
    // A child made after its parent was shown stays hidden unless told.
    if (isVisible())
        m_content->show();
    emit fireBuilt(m_content);
    return m_content;
}

void DeferredWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    build();
}

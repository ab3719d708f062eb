/*
 * Gives the window one fixed-width card, owned by the window, for the caller to fill with a
 * layout. The shadow falls 8 downwards, and the bottom margin of 28 exceeds the top's 22.
 */
#include "update/updatecard.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

QFrame *addUpdateCard(QWidget *window, int cardWidth)
{
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(24, 22, 24, 28);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setFixedWidth(cardWidth);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(30);
    shadow->setColor(QColor(30, 45, 90, 70));
    shadow->setOffset(0, 8);
    card->setGraphicsEffect(shadow);
    outer->addWidget(card);
    return card;
}

#pragma once

class QFrame;
class QWidget;

// The look of the update windows: a white rounded card (object name "card")
// with a soft shadow, floating on the window's transparent background, with
// the margins the shadow needs. The window's size follows the card's.
QFrame *addUpdateCard(QWidget *window, int cardWidth);

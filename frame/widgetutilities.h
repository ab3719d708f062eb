#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;
class QColor;
class QPixmap;
class QWidget;

// The shared helpers that need widgets.

// Shows the message in the one-button alert dialog and returns once the user
// has acknowledged it.
void showAlert(const QString &text);

// Turns a push button into a picture: the image at its own size as the icon,
// no border and no text. Compact also drops margin and padding. An image that
// does not load leaves an empty icon of size 0 x 0.
void setButtonImage(QAbstractButton *button, const QString &imagePath, bool compact);

// Draws the one-line border of a frameless window along its edges: thickness
// in device-independent pixels, antialiasing off, as the system would.
void paintWindowBorder(QWidget *window, qreal thickness, const QColor &color);

// The high-DPI attributes of every windowed program: scaling by the screen's
// factor, unrounded unless it lies within 5 % of a whole number
// (screenscale.h), with double-density pictures. Before the application
// object exists.
void prepareHighDpi();

// Registers the product's three embedded fonts (family "WebSubsetFont") and
// makes vertical hinting the application font's preference, so that glyphs
// keep the font's own advances. Failures are ignored.
void loadProductFonts();

// A picture for a label: its "@2x" twin where the screens' scale needs
// one, drawn at the plain picture's size.
QPixmap sharpPixmap(const QString &path);

// A label of the forms built in code, with the object name the style sheets address.
QLabel *newLabel(const QString &objectName, const QString &text, QWidget *parent);

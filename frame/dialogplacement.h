#pragma once

#include <QObject>
#include <QRect>

class QScreen;
class QWidget;

// Where the program's dialogs open: centred on the window they belong to, on
// that window's screen, and inside the screen's available area. The dialogs
// are made without a parent, so the window they belong to is found at the
// show: the parent's window if there is one on screen, else the application's
// active window, else its largest visible window; without any, the screen
// under the pointer.
namespace DialogPlacement {

// The rectangle of the given size centred on the anchor and moved inside the
// available area. One larger than the area keeps its top-left corner (its
// title and header) inside.
QRect centredInside(const QSize &size, const QRect &anchor, const QRect &available);

// The window the dialog belongs to, as above; null when there is none.
QWidget *anchorOf(const QWidget *dialog);

// The screen the dialog opens on: its anchor's, else the one under the pointer.
QScreen *screenOf(const QWidget *dialog);

// Moves the dialog (its frame, where the window manager gives it one) to its
// place on its anchor's screen.
void place(QWidget *dialog);

// Places the dialog at each of its shows, and once more with its frame when
// the window manager has framed it; a resizable dialog whose frame is then
// larger than the screen's available area shrinks to it first. For the
// dialogs that are not frameless dialogs of the program (the file dialog,
// the snapshot and update windows).
void placeAtEveryShow(QWidget *dialog);

} // namespace DialogPlacement

#pragma once

#include <QMargins>
#include <QSize>
#include <QString>

class QBoxLayout;
class QFrame;
class QPushButton;
class QWidget;

// Pieces that the picture dialogs' forms share: the dark header strip with
// its title, and the fixed-size picture buttons.
namespace DialogForm {

// A frame of height 56 holding the title label, vertically centred, then a stretch.
QFrame *createHeader(
    QWidget *parent, const char *frameName, const char *labelName, const QString &title);

// A push button of a fixed size. It never clicks itself on Return: the
// dialogs' keys stay with the field that has the focus.
QPushButton *createButton(
    QWidget *parent, const char *objectName, const QString &text, const QSize &size);

// The row of the dialog buttons at the bottom right: a stretch, then the two
// buttons, 8 apart.
QBoxLayout *createButtonRow(QPushButton *registration, QPushButton *close, const QMargins &margins);

} // namespace DialogForm

#pragma once

#include <QMargins>
#include <QSize>
#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

// Pieces that the picture dialogs' forms share: the dark header strip with
// its title, and the fixed-size picture buttons.
namespace DialogForm {

// Names and sizes the dialog (640 x 528) and gives it a vertical layout
// without spacing or margins whose first item is the header strip: a frame
// of height 56 with the header label, vertically centred, then a stretch.
QBoxLayout *setupDialog(QWidget *dialog, const char *objectName, const QString &windowTitle,
    const char *headerName, const char *headerLabelName, const QString &header);

// A push button of a fixed size. It never clicks itself on Return: the
// dialogs' keys stay with the field that has the focus.
QPushButton *createButton(
    QWidget *parent, const char *objectName, const QString &text, const QSize &size);

// The row of the dialog buttons at the bottom right: a stretch, then the two
// buttons, 8 apart.
QBoxLayout *createButtonRow(QPushButton *registration, QPushButton *close, const QMargins &margins);

} // namespace DialogForm

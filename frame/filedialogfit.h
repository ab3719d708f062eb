#pragma once

class QFileDialog;

// Qt's own file dialog sized for its columns: its defaults measure the size
// and date columns with short Latin samples and cut the Korean headers
// ("크기", "수정한 날짜") and the texts the list shows ("1.12 GiB", a date
// with the time). A native dialog, which has no list of Qt's, is left alone.
namespace FileDialogFit {

// At each show, before the dialog is placed: the size, type and date columns
// widen (never narrow, so a width the seller set is kept) until their whole
// header and a typical value fit, and the dialog widens so that the list
// shows them beside a name column of at least its header's width, inside the
// screen's available area; then the dialog is placed as every dialog is
// (DialogPlacement::placeAtEveryShow).
void fitAndPlaceAtEveryShow(QFileDialog *dialog);

} // namespace FileDialogFit

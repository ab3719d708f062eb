#pragma once

class QFileDialog;

// Qt's own file dialog sized for its columns: its defaults measure the size
// and date columns with short Latin samples and cut the Korean headers
// ("크기", "수정한 날짜") and the texts the list shows ("64.53 KiB", a date
// with the time). A native dialog, which has no list of Qt's, is left alone.
namespace FileDialogFit {

// At each show, before the dialog is placed: the size and date columns widen
// (never narrow, so a width the seller set is kept) until their whole header
// and a typical value fit, the type column until its header does, and the
// dialog widens so that the list shows them beside a name column of at least
// its header's width, as far as the screen's available area allows (a
// narrower area leaves the list to scroll sideways); then the dialog is
// placed as every dialog is (DialogPlacement::placeAtEveryShow).
void fitAndPlaceAtEveryShow(QFileDialog *dialog);

} // namespace FileDialogFit

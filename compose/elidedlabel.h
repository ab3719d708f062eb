#pragma once

#include <QString>

class QLabel;

// Shows text in the label cut at its right end to the label's current width.
// The cut is marked with three full stops rather than the ellipsis character,
// which the site's fonts draw poorly.
void showElided(QLabel *label, const QString &text);

/*
 * Cuts the text for the label's font and width at the moment of the call, so a resized label needs
 * another call.
 */
#include "compose/elidedlabel.h"

#include <QFontMetrics>
#include <QLabel>

void showElided(QLabel *label, const QString &text)
{
    const QFontMetrics metrics(label->font());
    QString shown = metrics.elidedText(text, Qt::ElideRight, label->width());
    shown.replace(QChar(0x2026), QLatin1String("..."));
    label->setText(shown);
}

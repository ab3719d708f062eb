#include "frame/widgetutilities.h"

#include "base/utilities.h"
#include "frame/customalertdialog.h"
#include "resources/paxendoresources.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>

void showAlert(const QString &text)
{
    CustomAlertDialog dialog;
    dialog.setAlertText(text);
    dialog.hideNegativeButton();
    dialog.adjustSize();
    dialog.setFixedSize(dialog.size());
    dialog.exec();
}

void setButtonImage(QAbstractButton *button, const QString &imagePath, bool compact)
{
    initPaxendoResources();
    const QPixmap pixmap(imagePath);
    button->setIconSize(pixmap.size());
    // An icon made from the file also takes its "@2x" twin, so the picture stays
    // sharp at a scale factor of 2; the icon size stays that of the plain picture.
    button->setIcon(pixmap.isNull() ? QIcon() : QIcon(imagePath));
    QString sheet;
    appendStyleSheet(sheet,
        compact ? QStringLiteral(":/qss/button/imagebutton_compact.qss")
                : QStringLiteral(":/qss/button/imagebutton.qss"));
    button->setStyleSheet(sheet);
    button->setText(QString());
}

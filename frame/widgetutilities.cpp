#include "frame/widgetutilities.h"

#include "base/utilities.h"
#include "frame/customalertdialog.h"
#include "frame/screenscale.h"
#include "resources/paxendoresources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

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

void paintWindowBorder(QWidget *window, qreal thickness, const QColor &color)
{
    const qreal t = thickness;
    const qreal w = window->width();
    const qreal h = window->height();
    QPainter painter(window);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(color, t, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(QLineF(0, 0, w, 0));
    painter.drawLine(QLineF(w - t, 0, w - t, h));
    painter.drawLine(QLineF(w, h - t, 0, h - t));
    painter.drawLine(QLineF(0, h, 0, 0));
}

void prepareHighDpi()
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Unrounded, so that 125 % or 150 % are what the user chose; a scale a
    // hair off a whole number is the screen's millimetres, not a choice.
    QApplication::setHighDpiScaleFactorRoundingPolicy(ScreenScale::isNearlyWhole()
            ? Qt::HighDpiScaleFactorRoundingPolicy::Round
            : Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void loadProductFonts()
{
    initPaxendoResources();
    QFont font = QApplication::font();
    // Full hinting rounds every glyph's advance to whole pixels, which at the
    // 11 and 12 px of the forms spaces the letters of the web subsets
    // unevenly (10 px for a 10.11 px syllable, 2 px for a 2.45 px space, and
    // Latin letters one pixel wide or narrow at random). Vertical hinting
    // keeps the lines crisp and the advances the font's own.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QApplication::setFont(font);
    for (const char *path : { ":/fonts/fonts/NotoSansCJKkr-Medium-web.ttf",
             ":/fonts/fonts/NotoSansCJKkr-Regular-web.ttf",
             ":/fonts/fonts/NotoSansCJKkr-Bold-web.ttf" })
        QFontDatabase::addApplicationFont(QLatin1String(path));
}

QPixmap sharpPixmap(const QString &path)
{
    initPaxendoResources();
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString twin = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
    if (qApp->devicePixelRatio() > 1 && QFile::exists(twin)) {
        QPixmap pixmap(twin);
        pixmap.setDevicePixelRatio(2);
        return pixmap;
    }
    return QPixmap(path);
}

QLabel *newLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

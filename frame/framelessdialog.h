#pragma once

#include <QDialog>

// A dialog without the system caption and frame: its native window is made at
// construction and handed to the frameless layer at the first show; its
// contents margins make room for the border the platform reports (none while
// maximised or full screen), and where the system draws no border itself the
// dialog paints a one-line border, grey while inactive. It opens centred on
// the window it belongs to, inside that window's screen (dialogplacement.h).
// A dialog of a fixed size that its screen's available area cannot hold
// shrinks to the area at its show; its layout then compacts (the lists and
// views give up height), and on a screen that holds it the size stays the one
// it was made with.
class FramelessDialog : public QDialog {
    Q_OBJECT

public:
    explicit FramelessDialog(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void registerFrameless();
    qreal borderThickness() const;
    void applyBorderMargins();
    void fitFixedSizeToScreen();
    void setBorderMargins(int margin);
    QColor borderColor() const;

    bool m_shown = false;
    // The fixed size the dialog was made with, without its border margins;
    // empty for a dialog the user may resize.
    QSize m_madeSize;
};

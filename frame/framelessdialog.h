#pragma once

#include <QDialog>

// A dialog without the system caption and frame: its native window is made at
// construction and handed to the frameless layer at the first show; its
// contents margins make room for the border the platform reports (none while
// maximised or full screen), and where the system draws no border itself the
// dialog paints a one-line border, grey while inactive. It opens centred on
// the window it belongs to, inside that window's screen (dialogplacement.h).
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
    void setBorderMargins(int margin);
    QColor borderColor() const;

    bool m_shown = false;
};

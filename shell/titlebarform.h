#pragma once

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The widgets of the main window's own title bar: icon, title, and the
// minimise, maximise/restore and close buttons.
struct TitleBarForm {
    // Builds the widgets on the title-bar widget.
    void setupUi(QWidget *titleBar);

    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *iconButton = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *minimizeButton = nullptr;
    QPushButton *maximizeButton = nullptr;
    QPushButton *closeButton = nullptr;
};

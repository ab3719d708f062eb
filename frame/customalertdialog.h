#pragma once

#include "frame/framelessdialog.h"

class QFrame;
class QLabel;
class QPushButton;

// The program's one message box: a message centred above one button
// (notices) or two (questions), on a frameless window with a blue bar on its
// left. exec() gives 1 for the positive button and 0 for the negative one or
// a close by the window system; Escape and Return do nothing.
class CustomAlertDialog : public FramelessDialog {
    Q_OBJECT

public:
    explicit CustomAlertDialog(QWidget *parent = nullptr);

    void setAlertText(const QString &text);
    void setPositiveButtonText(const QString &text);
    void setNegativeButtonText(const QString &text);
    // Leaves the one-button form.
    void hideNegativeButton();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupForm();
    QFrame *createFrame(const char *objectName, QSizePolicy::Policy horizontal);
    QPushButton *createButton(const char *objectName, const QString &text);

    QFrame *m_leftBar = nullptr;
    QFrame *m_frameAlert = nullptr;
    QLabel *m_alertLabel = nullptr;
    QPushButton *m_positiveButton = nullptr;
    QPushButton *m_negativeButton = nullptr;
};

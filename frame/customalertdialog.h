#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The program's one message box: a message centred above one button
// (notices) or two (questions), on a frameless window with a blue bar on its
// left. exec() gives 1 for the positive button and 0 for the negative one or
// a close by the window system; Escape and Return do nothing.
class CustomAlertDialog : public QDialog {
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
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupForm();
    QFrame *createFrame(const char *objectName, QSizePolicy::Policy horizontal);
    QPushButton *createButton(const char *objectName, const QString &text);
    void registerFrameless();
    qreal borderThickness() const;
    void applyBorderMargins();
    void setBorderMargins(int margin);
    QColor borderColor() const;

    QFrame *m_leftBar = nullptr;
    QFrame *m_frameAlert = nullptr;
    QLabel *m_alertLabel = nullptr;
    QPushButton *m_positiveButton = nullptr;
    QPushButton *m_negativeButton = nullptr;
    bool m_shown = false;
};

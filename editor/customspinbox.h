#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// A minus / number / plus control for small counts, from 1 to 5.
class CustomSpinBox : public QFrame {
    Q_OBJECT

public:
    explicit CustomSpinBox(QWidget *parent = nullptr);

    // Clamps to the maximum; a value below the minimum keeps the current one
    // but still tells the listeners. Setting the current value does nothing.
    void setValue(int v);
    int value() const { return m_value; }
    int minimum() const { return minimumValue; }
    int maximum() const { return maximumValue; }

signals:
    void fireValuChange(int value);

public slots:
    void onPlusClicked();
    void onMinusClicked();

private:
    static constexpr int minimumValue = 1;
    static constexpr int maximumValue = 5;

    QPushButton *newButton(const QString &objectName, const QString &text);

    QLabel *m_numberLabel;
    int m_value = minimumValue;
};

#pragma once

#include <QFrame>

class QPushButton;
class QSignalMapper;

// The title item choice of an entry: one of five listing colours (or none)
// and a bold or normal weight. Every setter emits its signal, so callers
// that restyle from the signals stay in step with the picker.
class TitleColorPicker : public QFrame {
    Q_OBJECT

public:
    explicit TitleColorPicker(QWidget *parent = nullptr);

    void setColorIndex(int index);
    void setBold(bool bold);
    int colorIndex() const { return m_colorIndex; }
    bool isBold() const { return m_isBold; }
    // The colour value of the current index: "" for none, else "#RRGGBB".
    QString colorName() const;
    // The colour value of any index; "" outside 1 to 5.
    static QString colorNameOf(int index);
    // The Korean name of a colour item, as a screen reader reads it.
    static QString colorLabelOf(int index);

signals:
    void onIsBoldChanged(bool isBold);
    void onColorChanged(int colorIndex);

public slots:
    // A mapped button: 0 to 5 the colour buttons, 6 bold, 7 normal.
    void onTitleStyleClicked(int index);

private:
    void buildForm();
    QWidget *buildColorColumns();
    QWidget *buildWeightColumns();
    QPushButton *addMappedButton(
        QWidget *frame, const QString &objectName, const QString &text, int mapping);

    QSignalMapper *m_mapper;
    QList<QPushButton *> m_colorButtons;
    QPushButton *m_currentColor = nullptr;
    QPushButton *m_boldButton = nullptr;
    QPushButton *m_normalButton = nullptr;
    QPushButton *m_currentWeight = nullptr;
    bool m_isBold = false;
    // The weight buttons show m_isBold once set the first time.
    bool m_weightShown = false;
    // No colour button shows the choice before the first setColorIndex().
    int m_colorIndex = -1;
};

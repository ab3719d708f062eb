#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// The form of a content row's first cell: the selection check box and the
// title label. Never shown: the list's delegate keeps one, hidden inside the
// list, lays it out at the cell's size and paints every row's cell as the
// style sheet makes this form look.
class ContentTitleView : public QWidget {
    Q_OBJECT

public:
    explicit ContentTitleView(QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_checkBox; }
    QLabel *label() const { return m_label; }

private:
    QCheckBox *m_checkBox;
    QLabel *m_label;
};

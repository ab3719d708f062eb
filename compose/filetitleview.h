#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The form of a file row's first cell: the remove button and the file name
// label. Never shown: the file list's delegate keeps one, hidden inside the
// list, lays it out at the cell's size and paints every row's cell as the
// style sheet makes this form look.
class FileTitleView : public QWidget {
    Q_OBJECT

public:
    explicit FileTitleView(QWidget *parent = nullptr);

    QPushButton *removeButton() const { return m_removeButton; }
    QLabel *label() const { return m_label; }

private:
    QPushButton *m_removeButton;
    QLabel *m_label;
};

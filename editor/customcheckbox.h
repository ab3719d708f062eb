#pragma once

#include <QWidget>

class QCheckBox;
class QStandardItem;

// A check box in a plain widget, so that it can sit in a list row and report
// its changes together with the row's item (the adult flag of an entry).
class CustomCheckBox : public QWidget {
    Q_OBJECT

public:
    // item is the row's item, not owned; it may be null.
    explicit CustomCheckBox(QStandardItem *item, QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_checkBox; }

signals:
    void fireAdultCheckChanged(QStandardItem *item, bool checked);

public slots:
    // Checked and unchecked are told; the partial state is not a choice.
    void onStateChanged(int state);

private:
    QCheckBox *m_checkBox;
    QStandardItem *m_item;
};

#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStandardItem;

// The first cell of a file list row: the remove button and the file name, cut
// to the cell's width.
class FileTitleView : public QWidget {
    Q_OBJECT

public:
    explicit FileTitleView(QStandardItem *item, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_title; }

signals:
    // The remove button of this row was pressed; item is the row's own item,
    // whatever rows were removed above it meanwhile.
    void fireFileDeleteButtonClicked(QStandardItem *item);

public slots:
    void onButtonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QStandardItem *m_item;
    QString m_title;
    QPushButton *m_removeButton;
    QLabel *m_label;
};

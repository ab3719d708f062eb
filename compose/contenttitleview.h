#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QStandardItem;

// The first cell of a content list row: the selection box and the entry's
// title, cut to the cell's width. The box has no signal of its own; the upload
// view asks every row when it needs the selection.
class ContentTitleView : public QWidget {
    Q_OBJECT

public:
    explicit ContentTitleView(QStandardItem *item, QWidget *parent = nullptr);

    // Keeps the full title; the label shows as much as fits.
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    bool isChecked() const;
    void setChecked(bool checked);
    QStandardItem *item() const { return m_item; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QStandardItem *m_item;
    QString m_title;
    QCheckBox *m_checkBox;
    QLabel *m_label;
};

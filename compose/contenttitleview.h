#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QStandardItem;

// The first cell of a content list row: the selection box and the entry's
// title, cut to the cell's width. The box shows and sets the row's selection,
// which the row's item keeps (CheckedRole), so that a row without its widget
// keeps its selection too.
class ContentTitleView : public QWidget {
    Q_OBJECT

public:
    // The item's selection: true when checked; an item without it is unchecked.
    static constexpr int CheckedRole = Qt::UserRole + 2;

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

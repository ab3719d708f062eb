#pragma once

#include "frame/framelessdialog.h"

#include <QStringList>

class ImageListView;
class QLabel;
class QPushButton;
class QStandardItemModel;

// Collects local pictures for a description (file dialog or drops, at most
// 5 MB each), lets the user order them, and on registration uploads them in
// that order to the site's picture host. imageTags() then holds one <img>
// tag per picture (empty for a failed upload), in list order.
class ImageUploadDialog : public FramelessDialog {
    Q_OBJECT

public:
    explicit ImageUploadDialog(QWidget *parent = nullptr);

    // Checks one picture's size and appends its thumbnail; an oversized
    // picture is refused with a message naming it.
    void addImage(const QString &path);
    QStringList imageTags() const { return m_imageTags; }

public slots:
    void onImageAddButtonClicked();
    void onImageRegistrationButtonClicked();
    void onCloseButtonClicked();
    void onImageListCurrentRowChanged(int row);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setupForm();
    QWidget *createBody();
    QWidget *createListButtons(QWidget *parent);
    QWidget *createListArea(QWidget *parent);
    QStringList chooseFiles();
    void moveCurrentRow(int step);
    void onImageDeleteButtonClicked();
    void hideHintWhenFilled();

    ImageListView *m_imageListView = nullptr;
    QStandardItemModel *m_model = nullptr;
    QLabel *m_emptyHint = nullptr;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_registrationButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QStringList m_imageTags;
    bool m_uploading = false;
};

#pragma once

#include "data/contentdata.h"

#include <QFrame>
#include <QSharedPointer>

class CustomSpinBox;
class DeferredWidget;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStandardItem;
class TitleColorPicker;
class WebEditorBridge;

// The panel beside the content list in which the user completes the current
// entry: title, poster, search words, title item, publishing and the HTML
// description in the site's editor page. The record is written only when the
// editor saves; a save whose page read failed keeps the stored description,
// and one with a refused title keeps the stored title.
class ContentDetailEditor : public QFrame {
    Q_OBJECT

public:
    explicit ContentDetailEditor(QWidget *parent = nullptr);
    ~ContentDetailEditor() override;

    // Shows the entry of item, or clears and disables the editor for null.
    void setContentItem(QStandardItem *item);
    QStandardItem *contentItem() const { return m_item; }
    WebEditorBridge *editorBridge() const { return m_bridge; }

signals:
    // The record of item was just saved.
    void fireContentDetailEditorSave(QStandardItem *item);

public slots:
    // Reads the page, waiting for it, and saves; returns once the save has
    // run. False when the title typed was refused (and so not stored).
    bool onContentEditorSave();
    // Saves with infoText as the description; a title the rules refuse is
    // told and left out, the other fields are saved all the same.
    bool onContentEditorSave(QString infoText);
    void onPosterSearchButtonClicked();
    void onTitleColorPickerDataChanged();
    void onOpenImageUploadWindow();
    // Runs the snapshot extraction on the entry's videos and puts the
    // pictures in at the caret; refused for an adult category.
    void onExtractSnapshotClicked();

    // A poster chosen in the poster search: stored in the record, the field
    // locked, and its picture put at the top of the description.
    void applyChosenPoster(const QString &relPoster, const QString &idx, const QString &imageUrl);
    // Picture tags from the picture or snapshot dialog, put in at the caret.
    void insertPictureTags(const QStringList &imageTags);

private:
    void buildForm();
    QWidget *buildInfoRows();
    QWidget *buildNotices();
    void connectForm();
    // Saves the widgets into the record; without a description the stored
    // one stays. False when the title was refused.
    bool save(const QString *description);
    bool titleIsAcceptable(const QString &title) const;
    void showRecordDescription();
    // Gives the page html and remembers that it shows it.
    void pushDescription(const QString &html);
    void prependPoster(const QSharedPointer<CONTENT_DATA> &record, const QString &html);

    QStandardItem *m_item = nullptr;
    QLineEdit *m_titleEdit = nullptr;
    QLineEdit *m_posterEdit = nullptr;
    QPushButton *m_posterButton = nullptr;
    QLineEdit *m_keywordEdit = nullptr;
    TitleColorPicker *m_picker = nullptr;
    QCheckBox *m_publishBox = nullptr;
    CustomSpinBox *m_snapshotCount = nullptr;
    QPushButton *m_snapshotButton = nullptr;
    // Holds the web view of the page once the editor was shown.
    DeferredWidget *m_editorSlot = nullptr;
    QPushButton *m_saveButton = nullptr;
    WebEditorBridge *m_bridge = nullptr;
    QString m_titleStyle;
    // The bridge's change count right after the last push of a description.
    quint64 m_pushedChange = 0;
};

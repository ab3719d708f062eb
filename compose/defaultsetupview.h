#pragma once

#include <QWidget>

class CategoryComboBox;
class CustomSpinBox;
class DeferredWidget;
class QCheckBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TitleColorPicker;
class WebEditorBridge;

// The second work page: the defaults that new content entries take. The left
// half holds the category, adult flag, title item, title header and footer
// and the snapshot extraction; the right half the HTML header and footer of
// descriptions, each in the site's editor page. Each half stores its values
// in the settings only when its save button is pressed; its reset button
// shows the reset values and stores nothing.
class DefaultSetupView : public QWidget {
    Q_OBJECT

public:
    explicit DefaultSetupView(QWidget *parent = nullptr);

    WebEditorBridge *headerEditor() const { return m_headerEditor; }
    WebEditorBridge *footerEditor() const { return m_footerEditor; }

signals:
    // Emitted by the main window when this page has become the current page.
    void fireVisible();

public slots:
    // Reloads the right half from the settings: the two check boxes at once,
    // the two editors 200 ms later.
    void onVisible();
    void onButtonContentDefaultSaveClicked();
    void onButtonContentDefaultCateAndTitleSaveClicked();
    void onButtonContentCateAndTitleReset();
    void onButtonContentDefaultReset();
    void onOpenContentHeaderImageUpload();
    void onOpenContentFooterImageUpload();

private:
    void setupForm();
    QWidget *createCategoryAndTitleHalf();
    QWidget *createContentHalf();
    QWidget *createHeaderRow(const char *labelName, const QString &title, const char *leftLine,
        const char *rightLine, QWidget *parent);
    void addCategoryRows(QFormLayout *form, QWidget *parent);
    void addTitleRows(QFormLayout *form, QWidget *parent);
    void addSnapshotRow(QFormLayout *form, QWidget *parent);
    QWidget *createButtonRow(
        const char *rowName, QPushButton *reset, QPushButton *save, QWidget *parent);
    QFrame *createEditorBar(const char *frameName, QCheckBox *box, QWidget *parent);
    QWidget *createNotices(QWidget *parent);
    void setupEditors();
    void loadCategoryAndTitle();
    void connectForm();
    void onMainCategoryChanged(const QString &mainCateName);
    void applyAdultRule(const QString &mainCateName);
    void pushStoredContent(WebEditorBridge *editor);
    void insertPictures(WebEditorBridge *editor);

    CategoryComboBox *m_mainCateBox = nullptr;
    CategoryComboBox *m_subCateBox = nullptr;
    QCheckBox *m_adultBox = nullptr;
    QLabel *m_adultHint = nullptr;
    TitleColorPicker *m_titleColorPicker = nullptr;
    QLineEdit *m_titleHeaderEdit = nullptr;
    QLineEdit *m_titleFooterEdit = nullptr;
    CustomSpinBox *m_snapshotCount = nullptr;
    QCheckBox *m_snapshotBox = nullptr;
    QPushButton *m_cateAndTitleReset = nullptr;
    QPushButton *m_cateAndTitleSave = nullptr;
    QCheckBox *m_headerBox = nullptr;
    QCheckBox *m_footerBox = nullptr;
    // Hold the editors' web views once the view was shown.
    DeferredWidget *m_headerSlot = nullptr;
    DeferredWidget *m_footerSlot = nullptr;
    QPushButton *m_contentReset = nullptr;
    QPushButton *m_contentSave = nullptr;
    WebEditorBridge *m_headerEditor = nullptr;
    WebEditorBridge *m_footerEditor = nullptr;
};

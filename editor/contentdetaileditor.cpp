/*
 * Edits one content entry: form fields for the short values and a web page for the description.
 * setContentItem copies the entry's record into the widgets and save copies them back, while a
 * chosen poster goes into the record at once. The bridge carries the description to and from the
 * page, and m_pushedChange holds its change count at the last push, so save can tell whether the
 * page must be read back. Reads of the page take time, so their results are used only after m_item
 * has been compared again.
 */
#include "editor/contentdetaileditor.h"

#include "data/settingskeys.h"
#include "editor/customspinbox.h"
#include "editor/editorlog.h"
#include "editor/extractsnapshotdialog.h"
#include "editor/htmlimageaddress.h"
#include "editor/imageuploaddialog.h"
#include "editor/postersearchdialog.h"
#include "editor/titlecolorpicker.h"
#include "editor/webeditorbridge.h"
#include "editor/webviewname.h"
#include "frame/deferredwidget.h"
#include "frame/disabledveil.h"
#include "frame/entryrow.h"
#include "frame/widgetutilities.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// Lengths are counted in QString units after blanks have been simplified, so a character outside
// Unicode's basic plane counts as two. Both limits are themselves allowed.
const int shortestTitle = 10;
const int longestTitle = 90;
const int fieldHeight = 28;

QLineEdit *newField(const QString &objectName, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setFixedHeight(fieldHeight);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPushButton *newButton(const QString &objectName, const QString &text, QSize size, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *newRow(QWidget *parent, int spacing, std::initializer_list<QWidget *> widgets)
{
    auto *row = new QWidget(parent);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    // addWidget makes each widget a child of the row, whatever parent it was created with, and the
    // list's order is the order from left to right.
    for (QWidget *widget : widgets)
        box->addWidget(widget);
    return row;
}

} // namespace

ContentDetailEditor::ContentDetailEditor(QWidget *parent)
    : QFrame(parent)
{
    // The order matters: the form comes first because the settings below go into its widgets, and
    // the bridge must exist before connectForm uses it. The editor stays disabled until
    // setContentItem gives it an entry with a record.
    buildForm();
    setEnabled(false);
    m_bridge = new WebEditorBridge(this);
    m_snapshotCount->setValue(SettingsKeys::snapCount.read());
    m_publishBox->setChecked(true);
    connectForm();
}

ContentDetailEditor::~ContentDetailEditor()
{
    // The child widgets are deleted by the base class after this body has run, so the spin box can
    // still be read here.
    SettingsKeys::snapCount.write(m_snapshotCount->value());
}

void ContentDetailEditor::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(24, 24, 24, 24);

    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("frameContentSetDataBody"));
    auto *stack = new QVBoxLayout(body);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(buildInfoRows());
    // The page is loaded only when the editor is first shown: until then a
    // web view and its page would only take memory and start-up time.
    m_editorSlot = new DeferredWidget(
        [](QWidget *parent) {
            auto *view = new QWebEngineView(parent);
            view->setObjectName(QStringLiteral("contentEditor"));
            nameWebView(view, QStringLiteral("상세 설명 편집기"));
            new DisabledVeil(view);
            return view;
        },
        body);
    // Only the page's slot has a stretch, so it takes the height that the form rows and the
    // notices leave over.
    stack->addWidget(m_editorSlot, 1);
    stack->addWidget(buildNotices());
    outer->addWidget(body, 1);

    m_saveButton = newButton(
        QStringLiteral("contentEditSaveButton"), tr("변경 사항 저장"), QSize(116, 30), this);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(0, 10, 0, 0);
    saveRow->addStretch(1);
    saveRow->addWidget(m_saveButton);
    outer->addLayout(saveRow);
    resize(832, 892);
}

QWidget *ContentDetailEditor::buildInfoRows()
{
    auto *info = new QFrame(this);
    info->setObjectName(QStringLiteral("frameContentInfo"));
    auto *form = new QFormLayout(info);
    form->setHorizontalSpacing(29);
    form->setVerticalSpacing(16);
    form->setContentsMargins(17, 22, 17, 17);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_titleEdit = newField(QStringLiteral("contentTitleEdit"),
        tr("제목 또는 장르를 대괄호[]를 이용해 구분한 후 컨텐츠 설명을 입력해 주세요."), info);
    form->addRow(newLabel(QStringLiteral("label_21"), tr("제목"), info), m_titleEdit);

    m_posterEdit = newField(
        QStringLiteral("postereLineEdit"), tr("등록할 컨텐츠의 제목을 검색하세요."), info);
    m_posterButton = newButton(
        QStringLiteral("searchPosterButton"), tr("포스터 검색"), QSize(80, fieldHeight), info);
    form->addRow(newLabel(QStringLiteral("label_22"), tr("포스터 등록"), info),
        newRow(info, 0, { m_posterEdit, m_posterButton }));

    m_keywordEdit = newField(QStringLiteral("relatedSearchWordLineEdit"),
        tr("검색 시 노출을 원하는 단어를 쉼표(,)로 구분하여 입력해 주세요."), info);
    form->addRow(newLabel(QStringLiteral("label_23"), tr("연관 검색어"), info), m_keywordEdit);
    // A screen reader names each field as its label does; the placeholder
    // describes it.
    const std::pair<QLineEdit *, QString> fieldNames[] = {
        { m_titleEdit, tr("제목") },
        { m_posterEdit, tr("포스터 등록") },
        { m_keywordEdit, tr("연관 검색어") },
    };
    // This runs after all three fields exist, since the table copies their pointers, and after
    // newField has set the placeholders that are read here.
    for (const auto &[edit, name] : fieldNames) {
        edit->setAccessibleName(name);
        edit->setAccessibleDescription(edit->placeholderText());
    }

    m_picker = new TitleColorPicker(info);
    m_picker->setObjectName(QStringLiteral("titleColorPicker"));
    m_picker->setFixedHeight(64);
    // Its colour swatches cannot turn grey: a veil mutes them while disabled.
    new DisabledVeil(m_picker);
    QLabel *itemLabel = newLabel(QStringLiteral("label_24"), tr("아이템 적용"), info);
    itemLabel->setFixedHeight(64);
    form->addRow(itemLabel, m_picker);

    m_publishBox = new QCheckBox(tr("체크 해제하시면 [게시 중지] 상태로 등록됩니다."), info);
    m_publishBox->setObjectName(QStringLiteral("checkBoxPrivateUpload"));
    form->addRow(newLabel(QStringLiteral("label_26"), tr("게시 여부"), info), m_publishBox);

    m_snapshotCount = new CustomSpinBox(info);
    m_snapshotCount->setObjectName(QStringLiteral("extractSnapshotCountSpinBox"));
    m_snapshotCount->setFixedSize(84, fieldHeight);
    m_snapshotButton = newButton(
        QStringLiteral("extractSnapshotButton"), tr("추출하기"), QSize(68, fieldHeight), info);
    QWidget *snapshots = newRow(info, 9, { m_snapshotCount, m_snapshotButton });
    // The cast holds because newRow gives its widget a QHBoxLayout. The stretch takes the spare
    // width, which keeps the two fixed-size controls together at the left.
    static_cast<QHBoxLayout *>(snapshots->layout())->addStretch(1);
    form->addRow(newLabel(QStringLiteral("label_27"), tr("이미지 추출"), info), snapshots);
    return info;
}

QWidget *ContentDetailEditor::buildNotices()
{
    auto *notices = new QFrame(this);
    notices->setObjectName(QStringLiteral("frameLicense"));
    notices->setFixedHeight(59);
    auto *box = new QVBoxLayout(notices);
    box->setContentsMargins(12, 0, 0, 0);
    box->setSpacing(0);
    // Equal stretches above and below keep the three lines in the middle of the fixed height.
    box->addStretch(1);
    box->addWidget(newLabel(QStringLiteral("label_28"),
        tr("- 아동·청소년성착취물의 제작, 배포, 소지한 자는 [아동·청소년의 성보호에 관한 법률 "
           "11조]에 따라 법적 처벌을 받을 수 있습니다."),
        notices));
    box->addWidget(newLabel(QStringLiteral("label_29"),
        tr("- 불법촬영물등의 복제·전송은 [전기통신사업법 제22조의5]에 따라 삭제.접속차단 및 법적 "
           "처벌을 받을 수 있습니다."),
        notices));
    box->addWidget(newLabel(QStringLiteral("label_30"),
        tr("- 콘텐츠 등록 시 저작권 보호 요청 목록을 꼭 확인해 주셔서 저작권 보호를 위해 노력해 "
           "주시기 바랍니다."),
        notices));
    box->addStretch(1);
    return notices;
}

void ContentDetailEditor::connectForm()
{
    connect(m_snapshotButton, &QPushButton::clicked, this,
        &ContentDetailEditor::onExtractSnapshotClicked);
    // The slot has two overloads; the button needs the one without arguments, which fetches the
    // description from the page itself.
    connect(m_saveButton, &QPushButton::clicked, this,
        qOverload<>(&ContentDetailEditor::onContentEditorSave));
    connect(m_posterButton, &QPushButton::clicked, this,
        &ContentDetailEditor::onPosterSearchButtonClicked);
    connect(m_posterEdit, &QLineEdit::returnPressed, this,
        &ContentDetailEditor::onPosterSearchButtonClicked);
    // Colour and weight share one slot, because the title's style sheet is always rebuilt from
    // both values.
    connect(m_picker, &TitleColorPicker::onColorChanged, this,
        &ContentDetailEditor::onTitleColorPickerDataChanged);
    connect(m_picker, &TitleColorPicker::onIsBoldChanged, this,
        &ContentDetailEditor::onTitleColorPickerDataChanged);
    connect(m_bridge->webObject(), &WebObject::fireOpenImageUploadWindow, this,
        &ContentDetailEditor::onOpenImageUploadWindow);
    // Whatever was pushed before the page took its channel object never
    // reached it: show the current entry's description again.
    connect(m_bridge, &WebEditorBridge::firePageConnected, this,
        &ContentDetailEditor::showRecordDescription);
    // Attached last, so that the connections above are in place before the page can report that it
    // is there.
    m_bridge->attachWhenBuilt(m_editorSlot);
}

void ContentDetailEditor::setContentItem(QStandardItem *item)
{
    // The new item is set before anything else, so a page read still under way for the former
    // entry finds a different m_item and leaves the widgets alone. Nothing is saved here: the
    // caller must save the former entry first, or its unsaved edits are overwritten.
    m_item = item;
    const QSharedPointer<CONTENT_DATA> record = contentOf(item);
    // A null item and an item without a record are treated alike: the fields return to their
    // defaults, the page is emptied and the editor is disabled.
    if (!record) {
        m_titleEdit->clear();
        m_posterEdit->clear();
        m_keywordEdit->clear();
        m_picker->setColorIndex(0);
        m_picker->setBold(false);
        m_publishBox->setChecked(true);
        pushDescription(QString());
        setEnabled(false);
        return;
    }
    m_titleEdit->setText(record->title);
    m_posterEdit->setText(record->relPoster);
    m_keywordEdit->setText(record->keywords);
    m_picker->setBold(record->titleBold);
    m_picker->setColorIndex(record->titleColorIndex);
    // The box says "published" while the record says "private", so the value is turned round here
    // and again in save.
    m_publishBox->setChecked(!record->isPrivate);
    // A chosen poster belongs to the identifiers stored with it, so its name can no longer be
    // typed over; another one is picked through the dialog.
    m_posterEdit->setReadOnly(record->hasPoster);
    pushDescription(record->description);
    setEnabled(true);
}

void ContentDetailEditor::showRecordDescription()
{
    // The record is looked up afresh, as the page may connect long after setContentItem, or while
    // no entry is shown; then it gets an empty text.
    const QSharedPointer<CONTENT_DATA> record = contentOf(m_item);
    pushDescription(record ? record->description : QString());
}

void ContentDetailEditor::pushDescription(const QString &html)
{
    m_bridge->replaceContent(html);
    // The count is taken after the replacement, so a rise caused by the push itself is not
    // mistaken for an edit. Taken before, it could make the next save read back a text nobody
    // touched.
    m_pushedChange = m_bridge->changeCount();
}

void ContentDetailEditor::onTitleColorPickerDataChanged()
{
    // An empty colour name means the default, black. For an empty name and a bold title the sheet
    // becomes "QLineEdit { font: bold; } QLineEdit:enabled { color: black; }".
    const QString colour = m_picker->colorName();
    // The colour only while the field is enabled: disabled, the sheet's muted
    // text shows that it takes no input.
    const QString style
        = QStringLiteral("QLineEdit { font: %2; } QLineEdit:enabled { color: %1; }")
              .arg(colour.isEmpty() ? QStringLiteral("black") : colour,
                  m_picker->isBold() ? QStringLiteral("bold") : QStringLiteral("normal"));
    // Setting a style sheet makes Qt work out the field's style again, so a repeated signal with
    // the same result stops here.
    if (style == m_titleStyle)
        return;
    m_titleEdit->setStyleSheet(style);
    m_titleStyle = style;
}

bool ContentDetailEditor::onContentEditorSave()
{
    // The result tells the caller whether the title was taken. No entry, no record or a changed
    // entry also gives true, since there is no title left to correct; only a refused title gives
    // false.
    if (!m_item)
        return true;
    // Nothing reached the page since it was given the record's description:
    // reading 100 KB back would only give the same text, so it is not read.
    if (m_bridge->changeCount() == m_pushedChange)
        return save(nullptr);
    // Kept only for the comparison after the read. The pointer is not followed, because the item
    // may be gone by then.
    QStandardItem *shown = m_item;
    const WebEditorBridge::Read read = m_bridge->readNow();
    // While the read waited, the editor may have been given another entry:
    // its widgets no longer hold what belongs to the entry that was read.
    if (m_item != shown)
        return true;
    if (read.ok)
        return onContentEditorSave(read.html);
    qCWarning(lcEditor,
        "ContentDetailEditor: the editor page could not be read; the stored description "
        "is kept");
    return save(nullptr);
}

bool ContentDetailEditor::onContentEditorSave(QString infoText)
{
    const QString description = WebEditorBridge::withoutEmptyParagraphs(infoText);
    // Passing the address of a local is fine here, as save copies the text into the record before
    // it returns.
    return save(&description);
}

bool ContentDetailEditor::titleIsAcceptable(const QString &title) const
{
    // The empty title is tested first to get its own message rather than the one for short titles.
    // Titles of 9 and 91 units are refused with an alert, 10 and 90 are accepted.
    const int length = title.length();
    if (length == 0)
        showAlert(tr("게시물 제목이 비어 있습니다."));
    else if (length < shortestTitle)
        showAlert(tr("게시물 제목은 %1자 이상 입니다.").arg(shortestTitle));
    else if (length > longestTitle)
        showAlert(tr("게시물 제목은 %1자 이하 입니다.").arg(longestTitle));
    else
        return true;
    return false;
}

bool ContentDetailEditor::save(const QString *description)
{
    // Held in a local, so the signal at the end names the item whose record was written. A null
    // description means that the stored one stays; a pointer to an empty string would clear it.
    QStandardItem *item = m_item;
    const QSharedPointer<CONTENT_DATA> record = contentOf(item);
    if (!record)
        return true;
    // A refused title stays out of the record, but the rest is kept: the
    // upload view saves before it shows another row, and the description and
    // words typed for this entry must not vanish with the switch.
    const QString title = m_titleEdit->text().simplified();
    // The title was simplified first, which trims the ends and joins runs of blanks: "  My   title
    // " becomes "My title", 8 units, and is refused. The record then keeps its former title.
    const bool titleTaken = titleIsAcceptable(title);
    if (titleTaken)
        record->title = title;
    record->titleColorIndex = m_picker->colorIndex();
    record->titleColor = m_picker->colorName();
    record->titleBold = m_picker->isBold();
    if (description)
        record->description = *description;
    record->isPrivate = !m_publishBox->isChecked();
    record->relPoster = m_posterEdit->text();
    record->keywords = m_keywordEdit->text().simplified();
    // Sent after the last field has been written, so a listener finds the record complete. It is
    // sent for a refused title too, because the other fields have changed.
    emit fireContentDetailEditorSave(item);
    return titleTaken;
}

void ContentDetailEditor::onPosterSearchButtonClicked()
{
    const QSharedPointer<CONTENT_DATA> record = contentOf(m_item);
    if (!record)
        return;
    // Once a poster is chosen the user searches inside the dialog.
    const QString search = m_posterEdit->text().simplified();
    PosterSearchDialog dialog;
    // The typed words start a search only while the entry has no poster; afterwards the field
    // holds the chosen poster's name, not search words.
    if (!record->hasPoster && !search.isEmpty())
        dialog.search(search);
    if (dialog.exec() != QDialog::Accepted)
        return;
    applyChosenPoster(dialog.selectedRelPoster(), dialog.selectedIdx(), dialog.selectedImageUrl());
}

void ContentDetailEditor::applyChosenPoster(
    const QString &relPoster, const QString &idx, const QString &imageUrl)
{
    // Both the item and its record are kept for the answer of the page, which may come after
    // another entry has been shown.
    QStandardItem *item = m_item;
    const QSharedPointer<CONTENT_DATA> record = contentOf(item);
    if (!record)
        return;
    // The poster's data enters the record right away, without waiting for a save. Only the picture
    // in the description depends on the page.
    record->hasPoster = true;
    record->relPoster = relPoster;
    record->relateIdx = idx;
    record->posterImageUrl = imageUrl;
    m_posterEdit->setText(relPoster);
    m_posterEdit->setReadOnly(true);
    // The address comes from the site's answer: it goes into the page escaped.
    const QString picture
        = QStringLiteral("<img src=\"%1\" width=\"700\">").arg(htmlImageAddress(imageUrl));
    m_bridge->read([this, item, record, picture](const WebEditorBridge::Read &read) {
        // The captured record stays alive through its shared pointer, while the item is only
        // compared. The new text does not go through pushDescription: the page now holds a picture
        // the record lacks, and taking the change count here would let the next save skip reading
        // it.
        if (read.ok && m_item == item)
            m_bridge->replaceContent(picture + read.html);
        else
            prependPoster(record, picture);
    });
}

// The page could not take the poster (not ready, or showing another entry
// by now): it goes into the stored description, which the page shows later.
void ContentDetailEditor::prependPoster(
    const QSharedPointer<CONTENT_DATA> &record, const QString &html)
{
    record->description.prepend(html);
    // The page is refreshed only if it still belongs to this record. Otherwise the picture waits
    // in the stored description until setContentItem shows that entry again.
    if (contentOf(m_item) == record)
        showRecordDescription();
}

void ContentDetailEditor::onOpenImageUploadWindow()
{
    if (!m_item)
        return;
    ImageUploadDialog dialog;
    if (dialog.exec() == QDialog::Accepted)
        insertPictureTags(dialog.imageTags());
}

void ContentDetailEditor::insertPictureTags(const QStringList &imageTags)
{
    const QSharedPointer<CONTENT_DATA> record = contentOf(m_item);
    // An empty list ends here, so a dialog that gave no pictures changes neither the page nor the
    // record.
    if (imageTags.isEmpty() || !record)
        return;
    // Tags A and B become A<br>B: a line break between pictures, none before the first or after
    // the last.
    const QString html = imageTags.join(QStringLiteral("<br>"));
    // Pictures put into the page reach the record with the next save, which reads the page back
    // once its change count has moved.
    if (m_bridge->isPageConnected()) {
        m_bridge->insertAtCaret(html);
        return;
    }
    // Without the page the pictures would be lost: they join the stored
    // description, which the page shows once it is there.
    record->description.append(html);
}

void ContentDetailEditor::onExtractSnapshotClicked()
{
    const QSharedPointer<CONTENT_DATA> record = contentOf(m_item);
    if (!record)
        return;
    // The test looks for the word anywhere in the main category's name, so longer names that
    // contain it are refused as well, before the dialog opens.
    if (record->mainCateName.contains(QStringLiteral("성인"))) {
        showAlert(tr("성인 카테고리는 이미지 추출이 허용되지 않습니다."));
        return;
    }
    ExtractSnapshotDialog dialog(record, m_snapshotCount->value());
    // The dialog's result is not looked at: pictures it has made are used however it was closed.
    // If 5 were asked for and 3 were made, the 3 are inserted first and the reason for the rest is
    // shown afterwards.
    dialog.exec();
    // The dialog is modal: the entry shown is still the one it worked on.
    insertPictureTags(dialog.imageTags());
    // A press that gave no picture, or fewer than asked, says why.
    if (!dialog.problems().isEmpty())
        showAlert(tr("동영상에서 사진을 만들지 못했습니다.\n%1").arg(dialog.problems()));
}

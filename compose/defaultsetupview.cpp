/*
 * Builds a two-part settings form and carries values between its widgets and the SettingsKeys
 * entries. The left half is filled once, at construction; the right half is filled again whenever
 * fireVisible arrives, and its texts also when an editor page connects. The editor pages sit
 * behind a WebEditorBridge each, which exists from the start although the web view is built later.
 * Edits stay in the widgets until one of the two save handlers writes its own half. The reset
 * handlers change only what is shown.
 */
#include "compose/defaultsetupview.h"

#include "compose/textmargindelegate.h"
#include "data/settingskeys.h"
#include "editor/categorycombobox.h"
#include "editor/customspinbox.h"
#include "editor/imageuploaddialog.h"
#include "editor/titlecolorpicker.h"
#include "editor/webeditorbridge.h"
#include "editor/webviewname.h"
#include "frame/deferredwidget.h"
#include "frame/widgetutilities.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// The right half's editors are filled this long after the page is shown.
constexpr int editorPushDelayMs = 200;
// The right half's width, and the least it takes on a small screen.
constexpr int contentHalfWidth = 790;
constexpr int contentHalfLeastWidth = 690;
// The right half takes its whole width before the left half grows.
constexpr int contentHalfStretch = 1000;
const QString adultWord = QStringLiteral("성인");

// The name is read as Latin-1, here and in the other helpers, so it has to be plain ASCII; visible
// text is passed as a QString instead.
QFrame *newLine(const char *objectName, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(objectName));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The parent given here is provisional: createButtonRow moves the button into its row.
QPushButton *newButton(const char *objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(104, 32);
    return button;
}

// The form is returned without a parent. The caller must add it to another layout, which then owns
// it, and must create the row widgets under the frame that this layout serves.
QFormLayout *newForm(const char *objectName, int verticalSpacing)
{
    auto *form = new QFormLayout;
    form->setObjectName(QLatin1String(objectName));
    form->setHorizontalSpacing(26);
    form->setVerticalSpacing(verticalSpacing);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

// The page of an editor is loaded only when the set-up view is first shown,
// which many sessions never do.
DeferredWidget *newEditorSlot(const char *objectName, const QString &name, QWidget *parent)
{
    constexpr int editorHeight = 274;
    // The factory may run long after this function has returned. It copies the pointer objectName,
    // not the characters, so callers must pass a string literal or other text that outlives the
    // slot; name is a QString and is kept by value.
    auto *slot = new DeferredWidget(
        [objectName, name](QWidget *slotWidget) {
            auto *view = new QWebEngineView(slotWidget);
            view->setObjectName(QLatin1String(objectName));
            nameWebView(view, name);
            view->setFixedHeight(editorHeight);
            return view;
        },
        parent);
    // The slot reserves the view's full height while it is still empty, so the rows below do not
    // move when the page is built.
    slot->setFixedHeight(editorHeight);
    return slot;
}

QLineEdit *newTitleEdit(const char *objectName, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setFixedHeight(28);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

DefaultSetupView::DefaultSetupView(QWidget *parent)
    : QWidget(parent)
{
    // The order is fixed: setupForm creates the slots that setupEditors hands to the bridges, and
    // connectForm connects to signals of those bridges. Swapping them would use pointers that are
    // still null.
    setupForm();
    setupEditors();
    // Each box needs a delegate of its own, because a combo box takes ownership of the one it is
    // given.
    for (CategoryComboBox *box : { m_mainCateBox, m_subCateBox })
        box->setItemDelegate(new TextMarginDelegate(15, 0, box));
    // Loading comes before connecting, so that filling the main box does not run
    // onMainCategoryChanged, which rebuilds the sub list without the stored sub category.
    // loadCategoryAndTitle therefore fills the sub box and applies the adult rule itself.
    loadCategoryAndTitle();
    connectForm();
}

void DefaultSetupView::setupForm()
{
    setObjectName(QStringLiteral("defaultSetupView"));
    resize(1401, 859);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors 1 and 1000 give nearly all spare width to the right half until it
    // reaches its maximum. At a width of 1401 it stops at 790 and the left half gets the other
    // 611.
    layout->addWidget(createCategoryAndTitleHalf(), 1);
    layout->addWidget(createContentHalf(), contentHalfStretch);
}

// The label has a fixed size and the lines on both sides have equal stretch, so the title stays
// centred however wide the half becomes. The two lines take separate names so that each can be
// styled alone.
QWidget *DefaultSetupView::createHeaderRow(const char *labelName, const QString &title,
    const char *leftLine, const char *rightLine, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = newLabel(labelName, title, row);
    label->setFixedSize(142, 43);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(newLine(leftLine, row), 1);
    layout->addWidget(label);
    layout->addWidget(newLine(rightLine, row), 1);
    return row;
}

// Creates every left-half widget that loadCategoryAndTitle and the save and reset handlers use, so
// it must have run before any of them. The rows come from the add... methods, which fill the form
// they are given and set the member pointers on the way.
QWidget *DefaultSetupView::createCategoryAndTitleHalf()
{
    auto *half = new QWidget(this);
    half->setObjectName(QStringLiteral("widget"));
    auto *layout = new QVBoxLayout(half);
    layout->setObjectName(QStringLiteral("verticalLayout_5"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createHeaderRow("categoryAndTitleSetupHeader",
        QStringLiteral("분류/제목 설정"), "underLine1", "underLine2", half));

    auto *body = new QFrame(half);
    body->setObjectName(QStringLiteral("categoryAndTitleSetupBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    bodyLayout->setContentsMargins(25, 25, 25, 24);
    auto *frame = new QFrame(body);
    frame->setObjectName(QStringLiteral("FrameCategoryAndTitleSetup"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    frameLayout->setContentsMargins(16, 24, 16, 24);
    frameLayout->setSpacing(24);

    QFormLayout *categories = newForm("formLayout", 24);
    addCategoryRows(categories, frame);
    frameLayout->addLayout(categories);
    frameLayout->addWidget(newLine("line", frame));
    // The title item picker always sits beside its label: the half is at
    // least as wide as that row needs (below the window's least width).
    QFormLayout *titles = newForm("formLayout_2", 24);
    titles->setRowWrapPolicy(QFormLayout::DontWrapRows);
    addTitleRows(titles, frame);
    frameLayout->addLayout(titles);
    frameLayout->addWidget(newLine("line_2", frame));
    QFormLayout *snapshots = newForm("formLayout_3", 24);
    addSnapshotRow(snapshots, frame);
    frameLayout->addLayout(snapshots);
    frameLayout->addWidget(newLine("line_3", frame));
    // Absorbs the spare height, which keeps the rows together at the top and the buttons at the
    // bottom edge.
    frameLayout->addStretch();
    m_cateAndTitleReset
        = newButton("buttonContentCateAndTitleReset", QStringLiteral("초기화"), frame);
    m_cateAndTitleSave
        = newButton("buttonContentCateAndTitleSave", QStringLiteral("설정 저장"), frame);
    frameLayout->addWidget(
        createButtonRow("widget_4", m_cateAndTitleReset, m_cateAndTitleSave, frame));

    bodyLayout->addWidget(frame);
    layout->addWidget(body, 1);
    return half;
}

void DefaultSetupView::addCategoryRows(QFormLayout *form, QWidget *parent)
{
    auto *boxes = new QHBoxLayout;
    boxes->setObjectName(QStringLiteral("horizontalLayout_6"));
    boxes->setSpacing(8);
    m_mainCateBox = new CategoryComboBox(parent);
    m_mainCateBox->setObjectName(QStringLiteral("defaultMainCateComboBox"));
    m_mainCateBox->setFixedSize(132, 28);
    m_subCateBox = new CategoryComboBox(parent);
    m_subCateBox->setObjectName(QStringLiteral("defaultSubCateComboBox"));
    // Only a minimum is set, so this box can grow for longer names while the main box stays 132
    // wide. The stretch after both keeps them at the left.
    m_subCateBox->setMinimumSize(132, 28);
    boxes->addWidget(m_mainCateBox);
    boxes->addWidget(m_subCateBox);
    boxes->addStretch();
    form->addRow(newLabel("label_4", QStringLiteral("카테고리 설정"), parent), boxes);

    auto *adult = new QHBoxLayout;
    adult->setObjectName(QStringLiteral("horizontalLayout_9"));
    adult->setSpacing(6);
    m_adultBox = new QCheckBox(parent);
    m_adultBox->setObjectName(QStringLiteral("checkBoxDefaultAdult"));
    // The box carries no text, so the accessible name tells a screen reader what the row's label
    // tells the eye.
    m_adultBox->setAccessibleName(QStringLiteral("성인 컨텐츠"));
    auto *icon = newLabel("label_6", QString(), parent);
    icon->setFixedSize(19, 19);
    icon->setPixmap(sharpPixmap(QStringLiteral(":/images/icon_adult.png")));
    adult->addWidget(m_adultBox);
    adult->addWidget(icon);
    // Kept as a member because applyAdultRule has to enable and disable it together with the box.
    m_adultHint = newLabel(
        "label_7", QStringLiteral("체크하시면 성인인증된 회원에게만 노출됩니다."), parent);
    adult->addWidget(m_adultHint);
    adult->addStretch();
    form->addRow(newLabel("label_5", QStringLiteral("성인 컨텐츠"), parent), adult);
}

void DefaultSetupView::addTitleRows(QFormLayout *form, QWidget *parent)
{
    auto *itemLabel = newLabel("label_8", QStringLiteral("제목 아이템"), parent);
    // Matches the fixed height of the picker, so both cells of the row are equally tall.
    itemLabel->setMinimumHeight(64);
    m_titleColorPicker = new TitleColorPicker(parent);
    m_titleColorPicker->setObjectName(QStringLiteral("defaultTitleColorPicker"));
    m_titleColorPicker->setFixedHeight(64);
    form->addRow(itemLabel, m_titleColorPicker);
    m_titleHeaderEdit = newTitleEdit("lineEditDefaultTitleHeader",
        QStringLiteral("내용을 입력하시면 머리말이 설정됩니다."), parent);
    m_titleHeaderEdit->setAccessibleName(QStringLiteral("제목 머리말"));
    form->addRow(newLabel("label_9", QStringLiteral("제목 머리말"), parent), m_titleHeaderEdit);
    m_titleFooterEdit = newTitleEdit("lineEditDefaultTitleFooter",
        QStringLiteral("내용을 입력하시면 꼬리말이 설정됩니다."), parent);
    m_titleFooterEdit->setAccessibleName(QStringLiteral("제목 꼬리말"));
    form->addRow(newLabel("label_10", QStringLiteral("제목 꼬리말"), parent), m_titleFooterEdit);
}

// The count and the check box are independent widgets: nothing here disables the count while the
// box is clear, and both values are stored separately.
void DefaultSetupView::addSnapshotRow(QFormLayout *form, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_10"));
    row->setSpacing(0);
    m_snapshotCount = new CustomSpinBox(parent);
    m_snapshotCount->setObjectName(QStringLiteral("spinBoxPreSnapshotCount"));
    m_snapshotCount->setFixedSize(84, 28);
    m_snapshotBox = new QCheckBox(
        QStringLiteral("체크하시면, 설정하신 수량만큼 이미지 추출이 설정됩니다."), parent);
    m_snapshotBox->setObjectName(QStringLiteral("checkBoxPreSnapshot"));
    row->addWidget(m_snapshotCount);
    row->addSpacing(10);
    row->addWidget(m_snapshotBox);
    row->addStretch();
    form->addRow(newLabel("label_11", QStringLiteral("이미지 추출"), parent), row);
}

// Takes two finished buttons, moves them from the frame they were made in to the new row, and puts
// a stretch before them so that they sit at the right. From then on the row owns them.
QWidget *DefaultSetupView::createButtonRow(
    const char *rowName, QPushButton *reset, QPushButton *save, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QLatin1String(rowName));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch();
    reset->setParent(row);
    save->setParent(row);
    layout->addWidget(reset);
    layout->addWidget(save);
    return row;
}

// Stacks the header, the two editors with their check box bars, the notices and the buttons. It
// leaves both slots empty but present, which is what setupEditors needs; no web view is created
// here.
QWidget *DefaultSetupView::createContentHalf()
{
    auto *half = new QWidget(this);
    half->setObjectName(QStringLiteral("widget_2"));
    // 790 wide where there is room; narrower on a small screen, so that the
    // work page fits the window's least width.
    half->setMinimumWidth(contentHalfLeastWidth);
    half->setMaximumWidth(contentHalfWidth);
    auto *layout = new QVBoxLayout(half);
    layout->setObjectName(QStringLiteral("verticalLayout_6"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createHeaderRow("contentDefaultSetupHeader",
        QStringLiteral("게시물 기본 설정"), "underLine3", "underLine4", half));

    auto *body = new QFrame(half);
    body->setObjectName(QStringLiteral("contentDefaultSetupBody"));
    // The body repeats the limits of the half around it, so a change to one pair must be made to
    // the other as well.
    body->setMinimumWidth(contentHalfLeastWidth);
    body->setMaximumWidth(contentHalfWidth);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    bodyLayout->setContentsMargins(25, 25, 25, 24);
    bodyLayout->setSpacing(0);

    m_headerBox = new QCheckBox(QStringLiteral("상단 설정"), body);
    m_headerBox->setObjectName(QStringLiteral("checkBoxTopContentBodySetup"));
    bodyLayout->addWidget(createEditorBar("frameTopContentBodySetup", m_headerBox, body));
    m_headerSlot
        = newEditorSlot("webEngineTopContentBodySetup", QStringLiteral("상단 설명 편집기"), body);
    bodyLayout->addWidget(m_headerSlot);

    m_footerBox = new QCheckBox(QStringLiteral("하단 설정"), body);
    m_footerBox->setObjectName(QStringLiteral("checkBoxBottomContentBodySetup"));
    bodyLayout->addWidget(createEditorBar("frameBottomContentBodySetup", m_footerBox, body));
    m_footerSlot = newEditorSlot(
        "webEngineBottomContentBodySetup", QStringLiteral("하단 설명 편집기"), body);
    bodyLayout->addWidget(m_footerSlot);

    bodyLayout->addSpacing(12);
    bodyLayout->addWidget(createNotices(body));
    // Spare height goes below the notices, since both editors have a fixed height and cannot use
    // it.
    bodyLayout->addStretch();
    m_contentReset = newButton("buttonContentDefaultReset", QStringLiteral("초기화"), body);
    m_contentSave = newButton("buttonContentDefaultSave", QStringLiteral("설정 저장"), body);
    bodyLayout->addWidget(createButtonRow("widget_3", m_contentReset, m_contentSave, body));
    layout->addWidget(body, 1);
    return half;
}

// The box arrives as a child of the page body and is moved into the bar, which then owns it. The
// caller still has to place the returned bar in a layout.
QFrame *DefaultSetupView::createEditorBar(const char *frameName, QCheckBox *box, QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QLatin1String(frameName));
    bar->setFixedHeight(27);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 0, 0);
    box->setParent(bar);
    layout->addWidget(box);
    layout->addStretch();
    return bar;
}

// The stretches above and below centre the three notices within the fixed 59 pixels. A further
// notice, or a larger font, needs a larger height here.
QWidget *DefaultSetupView::createNotices(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("frameLicense"));
    frame->setFixedHeight(59);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(newLabel("label",
        QStringLiteral("- 아동·청소년성착취물의 제작, 배포, 소지한 자는 [아동·청소년의 성보호에 "
                       "관한 법률 11조]에 따라 법적 처벌을 받을 수 있습니다."),
        frame));
    layout->addWidget(newLabel("label_2",
        QStringLiteral("- 불법촬영물등의 복제·전송은 [전기통신사업법 제22조의5]에 따라 "
                       "삭제.접속차단 및 법적 처벌을 받을 수 있습니다."),
        frame));
    layout->addWidget(newLabel("label_3",
        QStringLiteral("- 콘텐츠 등록 시 저작권 보호 요청 목록을 꼭 확인해 주셔서 저작권 보호를 "
                       "위해 노력해 주시기 바랍니다."),
        frame));
    layout->addStretch();
    return frame;
}

// The bridges are made at once and only attached when a slot builds its view. That lets
// connectForm and the handlers use both pointers without asking whether a page exists yet. Both
// bridges are children of this view and are deleted with it.
void DefaultSetupView::setupEditors()
{
    m_headerEditor = new WebEditorBridge(this);
    m_headerEditor->attachWhenBuilt(m_headerSlot);
    m_footerEditor = new WebEditorBridge(this);
    m_footerEditor->attachWhenBuilt(m_footerSlot);
}

void DefaultSetupView::loadCategoryAndTitle()
{
    m_mainCateBox->reloadMainCategories(SettingsKeys::mainCate.read());
    // The list is built from what the main box shows now, not from the stored name, so the two
    // boxes agree even if the stored main category could not be selected. The main box must
    // therefore be filled first.
    m_subCateBox->reloadSubCategories(m_mainCateBox->currentText(), SettingsKeys::subCate.read());
    m_titleColorPicker->setColorIndex(SettingsKeys::titleColor.read());
    m_titleColorPicker->setBold(SettingsKeys::titleBold.read());
    m_adultBox->setChecked(SettingsKeys::isAdult.read());
    // Trims the ends and turns each run of white space into one space: "  new   item " becomes
    // "new item". Saving does the same, so a stored text comes back unchanged.
    m_titleHeaderEdit->setText(SettingsKeys::titleHeader.read().simplified());
    m_titleFooterEdit->setText(SettingsKeys::titleFooter.read().simplified());
    m_snapshotBox->setChecked(SettingsKeys::snapCheck.read());
    m_snapshotCount->setValue(SettingsKeys::snapPreCount.read());
    // Has to follow the stored flag. For an adult category it ticks the box even when false was
    // stored, and reading the flag afterwards would undo that.
    applyAdultRule(m_mainCateBox->currentText());
}

// Runs once, after the widgets hold their stored values. A second call would double every
// connection, and each save or picture upload would then happen twice.
void DefaultSetupView::connectForm()
{
    connect(this, &DefaultSetupView::fireVisible, this, &DefaultSetupView::onVisible);
    connect(m_contentSave, &QPushButton::clicked, this,
        &DefaultSetupView::onButtonContentDefaultSaveClicked);
    connect(m_cateAndTitleSave, &QPushButton::clicked, this,
        &DefaultSetupView::onButtonContentDefaultCateAndTitleSaveClicked);
    connect(m_cateAndTitleReset, &QPushButton::clicked, this,
        &DefaultSetupView::onButtonContentCateAndTitleReset);
    connect(m_contentReset, &QPushButton::clicked, this,
        &DefaultSetupView::onButtonContentDefaultReset);
    connect(m_headerEditor->webObject(), &WebObject::fireOpenImageUploadWindow, this,
        &DefaultSetupView::onOpenContentHeaderImageUpload);
    connect(m_footerEditor->webObject(), &WebObject::fireOpenImageUploadWindow, this,
        &DefaultSetupView::onOpenContentFooterImageUpload);
    // currentTextChanged also fires for changes made by code, so the reset handler reaches
    // onMainCategoryChanged through this connection too.
    connect(m_mainCateBox, &QComboBox::currentTextChanged, this,
        &DefaultSetupView::onMainCategoryChanged);
    // A page that connects after the stored text was pushed never saw it; an
    // editor left empty that way would store an empty text at the next save.
    for (WebEditorBridge *editor : { m_headerEditor, m_footerEditor }) {
        // Runs at every connection of the page, not just the first, so a page that loads anew gets
        // the stored text again. The editor is a child of this view, so the captured pointers last
        // as long as the connection is needed.
        connect(editor, &WebEditorBridge::firePageConnected, this,
            [this, editor] { pushStoredContent(editor); });
    }
}

// Keeps the two dependents of the main category in step with it: the sub list is rebuilt for the
// new name, and the adult box is locked or unlocked. No earlier sub category is asked for, because
// it was chosen under another main category.
void DefaultSetupView::onMainCategoryChanged(const QString &mainCateName)
{
    m_subCateBox->reloadSubCategories(mainCateName, QString());
    applyAdultRule(mainCateName);
}

// Adult categories always publish as adult content. The test is a
// containment test, unlike the content rows' equality test.
void DefaultSetupView::applyAdultRule(const QString &mainCateName)
{
    // A name such as "성인 만화" contains the word, so the box is ticked and locked. Changing to a
    // name without it only unlocks the box: the tick stays until the user or the reset handler
    // clears it.
    const bool adult = mainCateName.contains(adultWord);
    if (adult)
        m_adultBox->setChecked(true);
    // The hint is the box's text (the box has none of its own), so it greys with it.
    m_adultBox->setEnabled(!adult);
    m_adultHint->setEnabled(!adult);
}

// Showing the page discards unsaved changes in the right half, since boxes and texts are both read
// from the settings again. The left half is not touched and keeps its unsaved values.
void DefaultSetupView::onVisible()
{
    m_headerBox->setChecked(SettingsKeys::contentHeaderCheck.read());
    m_footerBox->setChecked(SettingsKeys::contentFooterCheck.read());
    // Passing this as the context cancels the pending call if the view is destroyed within the
    // delay. The stored text is read when the timer fires, not now, so a save made in between is
    // picked up.
    QTimer::singleShot(editorPushDelayMs, this, [this] { pushStoredContent(m_footerEditor); });
    QTimer::singleShot(editorPushDelayMs, this, [this] { pushStoredContent(m_headerEditor); });
}

// Replaces the whole content of the editor with the stored text. It serves both the timers and the
// page connection, so it may run twice for one showing; the second run puts in the same text
// unless the settings have changed.
void DefaultSetupView::pushStoredContent(WebEditorBridge *editor)
{
    // Any bridge other than the header's is taken for the footer's, so a third editor would need a
    // case of its own here.
    const auto &key
        = editor == m_headerEditor ? SettingsKeys::contentHeader : SettingsKeys::contentFooter;
    editor->replaceContent(key.read());
}

// The ticks are written at once, but the texts only when each bridge calls back with what it read.
// Code added after the two reads must not count on the texts being stored already.
void DefaultSetupView::onButtonContentDefaultSaveClicked()
{
    SettingsKeys::contentHeaderCheck.write(m_headerBox->isChecked());
    SettingsKeys::contentFooterCheck.write(m_footerBox->isChecked());
    // A page that could not be read keeps what is stored; an empty editor
    // that was read stores an empty text.
    m_headerEditor->read([](const WebEditorBridge::Read &read) {
        if (read.ok)
            SettingsKeys::contentHeader.write(WebEditorBridge::withoutEmptyParagraphs(read.html));
    });
    // Like the header's, this callback captures nothing and writes straight to the settings, so it
    // does not depend on this view. The reads are separate: if one page fails, the other text is
    // still stored.
    m_footerEditor->read([](const WebEditorBridge::Read &read) {
        if (read.ok)
            SettingsKeys::contentFooter.write(WebEditorBridge::withoutEmptyParagraphs(read.html));
    });
}

// Writes all values of the left half, changed or not. The adult flag is taken from the box, so for
// an adult category the forced tick is what gets stored.
void DefaultSetupView::onButtonContentDefaultCateAndTitleSaveClicked()
{
    SettingsKeys::mainCate.write(m_mainCateBox->currentText());
    SettingsKeys::subCate.write(m_subCateBox->currentText());
    SettingsKeys::titleColor.write(m_titleColorPicker->colorIndex());
    SettingsKeys::titleBold.write(m_titleColorPicker->isBold());
    SettingsKeys::isAdult.write(m_adultBox->isChecked());
    SettingsKeys::titleFooter.write(m_titleFooterEdit->text().simplified());
    SettingsKeys::titleHeader.write(m_titleHeaderEdit->text().simplified());
    SettingsKeys::snapCheck.write(m_snapshotBox->isChecked());
    // The count is stored even when extraction is off, so it is still there when the box is ticked
    // again later.
    SettingsKeys::snapPreCount.write(m_snapshotCount->value());
}

void DefaultSetupView::onButtonContentCateAndTitleReset()
{
    // The sub box has no line of its own here: when this changes the main box's text,
    // onMainCategoryChanged rebuilds the sub list and applies the adult rule.
    m_mainCateBox->reloadMainCategories(QString());
    // Needed after the reload, because the adult rule may unlock the box but does not clear its
    // tick.
    m_adultBox->setChecked(false);
    m_titleColorPicker->setBold(false);
    m_titleColorPicker->setColorIndex(0);
    m_titleHeaderEdit->clear();
    m_titleFooterEdit->clear();
    m_snapshotCount->setValue(3);
    m_snapshotBox->setChecked(false);
}

// Empties both editors and clears both ticks on screen. Unless this is saved, the next showing of
// the page brings the stored values back through onVisible.
void DefaultSetupView::onButtonContentDefaultReset()
{
    m_headerBox->setChecked(false);
    m_footerBox->setChecked(false);
    m_headerEditor->replaceContent(QString());
    m_footerEditor->replaceContent(QString());
}

// The signal does not say which editor asked, so each bridge has its own slot that names the
// editor to insert into.
void DefaultSetupView::onOpenContentHeaderImageUpload()
{
    insertPictures(m_headerEditor);
}

void DefaultSetupView::onOpenContentFooterImageUpload()
{
    insertPictures(m_footerEditor);
}

// The dialog is modal, so the call returns only after it has closed. Cancelling it, or accepting
// it without any picture, leaves the editor as it was.
void DefaultSetupView::insertPictures(WebEditorBridge *editor)
{
    ImageUploadDialog dialog;
    // The separator goes between tags only: two tags give first<br>second, and a single tag is
    // inserted as it is.
    if (dialog.exec() == QDialog::Accepted && !dialog.imageTags().isEmpty())
        editor->insertAtCaret(dialog.imageTags().join(QStringLiteral("<br>")));
}

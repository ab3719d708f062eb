/*
 * Gathers local pictures as rows of a model, each row holding a thumbnail to look at and the file
 * path to upload. Pictures come in through the file dialog or a drop, and both ways end in
 * addImage. Dragging and the up and down buttons reorder the rows, and the list's row signal
 * decides which of the two buttons is enabled. Registration walks the rows from top to bottom,
 * collects a tag for each and then accepts the dialog.
 */
#include "editor/imageuploaddialog.h"

#include "base/utilities.h"
#include "data/settingskeys.h"
#include "editor/dialogform.h"
#include "editor/imagelistview.h"
#include "frame/filedialogfit.h"
#include "frame/widgetutilities.h"
#include "site/wwcontrolfactory.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The file path travels with its item under this role, so reordering rows never separates a
// thumbnail from its file.
constexpr int pathRole = Qt::UserRole + 2;
// 5242880 bytes; a file of exactly this size is still accepted, since addImage refuses only larger
// ones.
constexpr qint64 maxPictureBytes = 5 * 1024 * 1024;
const QSize thumbnailSize(172, 128);
// Decoding a picture takes four bytes a pixel; a few megabytes of file can
// claim gigabytes. Larger pictures get an empty thumbnail (and are still
// uploaded, the site judges them).
constexpr qint64 maxThumbnailSourcePixels = 100 * 1000 * 1000;

// The centre of the picture in the thumbnail's proportions.
QRect centreCrop(const QSize &size)
{
    // 172 / 128 is 1.34375. The caller passes the size of a decoded picture, so the height below
    // is not zero.
    const double target = double(thumbnailSize.width()) / thumbnailSize.height();
    const double ratio = double(size.width()) / size.height();
    if (ratio > target) {
        // Too wide, so the sides go: 4000 x 2000 has ratio 2, keeps int(2687.5) = 2687 columns and
        // starts at x = 656.
        const int width = int(size.height() * target);
        return QRect((size.width() - width) / 2, 0, width, size.height());
    }
    // Too tall or just right: 1000 x 2000 keeps 744 rows and starts at y = 628.
    const int height = int(size.width() / target);
    return QRect(0, (size.height() - height) / 2, size.width(), height);
}

QImage thumbnailOf(const QString &path)
{
    QImageReader reader(path);
    // Asked before read(), so the pixel limit takes effect before the whole picture is decoded. A
    // format that cannot tell its size gives an invalid one, which counts as empty.
    const QSize size = reader.size();
    // Widened to 64 bits first, as the product of two int sides can overflow.
    if (size.isEmpty() || qint64(size.width()) * size.height() > maxThumbnailSourcePixels)
        return QImage();
    const QImage picture = reader.read();
    if (picture.isNull())
        return QImage();
    // The crop already has the thumbnail's proportions, so ignoring the aspect ratio distorts
    // nothing noticeably.
    return picture.copy(centreCrop(picture.size()))
        .scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Filters drops by file name alone; the picture is not opened. Only the part after the last dot
// counts, in either case, so holiday.2.PNG passes.
bool isPictureName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char *type : { "jpg", "jpeg", "gif", "png" }) {
        if (suffix.contains(QLatin1String(type), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

ImageUploadDialog::ImageUploadDialog(QWidget *parent)
    : FramelessDialog(parent)
{
    // The form comes first: it creates the buttons, list and model that the rest of the
    // constructor and the slots use.
    setupForm();
    setFixedSize(640, 528);
    m_upButton->setEnabled(false);
    m_downButton->setEnabled(false);
    setAcceptDrops(true);

    connect(m_addButton, &QPushButton::clicked, this, &ImageUploadDialog::onImageAddButtonClicked);
    connect(m_deleteButton, &QPushButton::clicked, this,
        &ImageUploadDialog::onImageDeleteButtonClicked);
    connect(m_upButton, &QPushButton::clicked, this, [this] { moveCurrentRow(-1); });
    connect(m_downButton, &QPushButton::clicked, this, [this] { moveCurrentRow(1); });
    connect(m_registrationButton, &QPushButton::clicked, this,
        &ImageUploadDialog::onImageRegistrationButtonClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &ImageUploadDialog::onCloseButtonClicked);
    connect(m_imageListView, &ImageListView::fireCurrentRowChanged, this,
        &ImageUploadDialog::onImageListCurrentRowChanged);
}

void ImageUploadDialog::setupForm()
{
    QBoxLayout *layout
        = DialogForm::setupDialog(this, "ImageUploadDialog", QStringLiteral("이미지 첨부"),
            "imageUploadHeader", "imageUploadHeaderLabel", QStringLiteral("이미지 첨부"));

    // The style sheet gives the body its margins.
    layout->addWidget(createBody(), 1);

    auto *comment = new QLabel(
        QStringLiteral("- 5Mb 이하의 이미지 파일만 등록 가능합니다. (JPG, GIF, PNG)"), this);
    comment->setObjectName(QStringLiteral("imageUploadCommentLabel"));
    m_registrationButton = DialogForm::createButton(
        this, "imageUploadRegistrationButton", QStringLiteral("등록"), QSize(104, 32));
    m_closeButton = DialogForm::createButton(
        this, "imageUploadCloseButton", QStringLiteral("닫기"), QSize(104, 32));
    QBoxLayout *bottom = DialogForm::createButtonRow(
        m_registrationButton, m_closeButton, QMargins(16, 16, 16, 16));
    bottom->insertWidget(0, comment);
    layout->addLayout(bottom);
}

QWidget *ImageUploadDialog::createBody()
{
    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("imageUploadBodyFrame"));
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(createListButtons(body));
    layout->addWidget(createListArea(body), 1);
    return body;
}

QWidget *ImageUploadDialog::createListButtons(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("imageUploadImageAddAndDelButtonFrame"));
    frame->setFixedHeight(46);
    auto *layout = new QHBoxLayout(frame);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    m_upButton = DialogForm::createButton(
        frame, "imageListUpButton", QStringLiteral("순서 위로"), QSize(64, 30));
    m_downButton = DialogForm::createButton(
        frame, "imageListDownButton", QStringLiteral("순서 아래로"), QSize(74, 30));
    m_addButton = DialogForm::createButton(
        frame, "imageUploadAddButton", QStringLiteral("이미지 추가"), QSize(95, 30));
    m_deleteButton = DialogForm::createButton(
        frame, "imageUploadDelButton", QStringLiteral("이미지 삭제"), QSize(95, 30));
    layout->addWidget(m_upButton);
    layout->addWidget(m_downButton);
    layout->addStretch();
    layout->addWidget(m_addButton);
    layout->addWidget(m_deleteButton);
    return frame;
}

QWidget *ImageUploadDialog::createListArea(QWidget *parent)
{
    auto *area = new QWidget(parent);
    area->setObjectName(QStringLiteral("imageListViewWidget"));
    auto *layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    m_imageListView = new ImageListView(area);
    m_imageListView->setObjectName(QStringLiteral("imageListView"));
    m_imageListView->setIconSize(thumbnailSize);
    m_imageListView->setSpacing(12);
    m_model = new QStandardItemModel(this);
    m_imageListView->setModel(m_model);
    layout->addWidget(m_imageListView, 0, 0);

    m_emptyHint
        = new QLabel(QStringLiteral("마우스로 파일을 끌어 이미지를 추가할 수 있습니다."), area);
    m_emptyHint->setObjectName(QStringLiteral("imageListEmptyLabel"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    // Clicks and drags go to the list and the dialog underneath.
    m_emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Same grid cell as the list, so the hint lies over it; being created later, it is stacked on
    // top.
    layout->addWidget(m_emptyHint, 0, 0, Qt::AlignCenter);
    return area;
}

void ImageUploadDialog::addImage(const QString &path)
{
    const QFileInfo file(path);
    if (file.size() > maxPictureBytes) {
        showAlert(QStringLiteral("파일: %1\n이미지 파일 용량이 5MB를 초과 하였습니다.")
                      .arg(file.fileName()));
        return;
    }
    // A picture that cannot be decoded, or has too many pixels, gives a null image here: the row
    // is still added, with an empty icon.
    auto *item = new QStandardItem(QIcon(QPixmap::fromImage(thumbnailOf(path))), QString());
    item->setData(path, pathRole);
    item->setEditable(false);
    m_model->appendRow(item);
    // Appending changes the row count but not necessarily the current row, so no signal may come:
    // with row 0 of one current, a second picture must enable the down button.
    onImageListCurrentRowChanged(m_imageListView->currentIndex().row());
    hideHintWhenFilled();
}

void ImageUploadDialog::onImageAddButtonClicked()
{
    QStringList paths = chooseFiles();
    // Some file dialogs give the folder first and then the files in it.
    if (paths.size() >= 2 && paths.at(1).contains(paths.at(0)))
        paths.removeFirst();
    QString folder;
    for (const QString &path : qAsConst(paths)) {
        addImage(path);
        // The folder of the last path is remembered; after a cancelled dialog it stays empty and
        // the stored one is kept.
        folder = QFileInfo(path).absolutePath();
    }
    if (!folder.isEmpty())
        SettingsKeys::imagePath.write(folder);
}

QStringList ImageUploadDialog::chooseFiles()
{
    QFileDialog dialog(nullptr, QStringLiteral("이미지 파일을 선택해주세요"),
        existingFolderOrHome(SettingsKeys::imagePath.read()),
        QStringLiteral("이미지 파일(*.jpg *.jpeg *.gif *.png)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    FileDialogFit::fitAndPlaceAtEveryShow(&dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

void ImageUploadDialog::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ImageUploadDialog::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && isPictureName(url.fileName()))
            addImage(url.toLocalFile());
    }
}

void ImageUploadDialog::hideHintWhenFilled()
{
    // isHidden() rather than isVisible(): it tells of an explicit hide, so this also works before
    // the dialog is first shown.
    if (!m_emptyHint->isHidden() && m_model->rowCount() > 0)
        m_emptyHint->hide();
}

void ImageUploadDialog::moveCurrentRow(int step)
{
    const QModelIndex current = m_imageListView->currentIndex();
    const int target = current.row() + step;
    // An invalid index has row -1, so a step of 1 would give target 0 and pass the range check;
    // hence the test of the index itself.
    if (!current.isValid() || target < 0 || target >= m_model->rowCount())
        return;
    // The target is a row of the final order: moving B of A B C to row 2 leaves A C, then gives A
    // C B.
    m_model->insertRow(target, m_model->takeRow(current.row()));
    // Taking the row out made another one current; this brings the selection back and, through the
    // signal, updates both buttons against the final row count.
    m_imageListView->setCurrentIndex(m_model->index(target, 0));
}

void ImageUploadDialog::onImageDeleteButtonClicked()
{
    m_imageListView->removeCurrentRow();
    if (m_model->rowCount() == 0)
        m_emptyHint->show();
}

void ImageUploadDialog::onImageListCurrentRowChanged(int row)
{
    const int rows = m_model->rowCount();
    // Row 0 of 3 allows only down, row 2 only up, and -1, for no current row, neither.
    m_upButton->setEnabled(row > 0 && rows >= 2);
    m_downButton->setEnabled(row >= 0 && row < rows - 1 && rows >= 2);
}

void ImageUploadDialog::onImageRegistrationButtonClicked()
{
    // Each upload waits in a nested event loop, where a second click would
    // upload the same pictures again.
    if (m_uploading)
        return;
    m_uploading = true;
    const QSharedPointer<IWWControl> control = wwControlFactory::instance()->defaultControl();
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_imageTags.append(control->uploadImage(m_model->item(row)->data(pathRole).toString()));
    // The rows go only after the loop, since removing one inside it would shift the numbers of
    // those still to upload.
    m_model->removeRows(0, m_model->rowCount());
    m_uploading = false;
    accept();
}

void ImageUploadDialog::onCloseButtonClicked()
{
    reject();
}

/*
 * Looks up posters by title on the site, lists the candidates, previews the chosen one and keeps
 * its details when registered. A search resets the preview and sends a request; its answer is
 * parsed into rows, each carrying its candidate's whole JSON object. Both the preview and the
 * registration read that JSON back from the row, so no second list has to match the row order.
 */
#include "editor/postersearchdialog.h"

#include "data/siteconfig.h"
#include "editor/dialogform.h"
#include "editor/editorlog.h"
#include "editor/htmlimageaddress.h"
#include "editor/loadfailurenotice.h"
#include "editor/pagewidget.h"
#include "editor/sitewebpage.h"
#include "editor/webviewname.h"
#include "frame/busyindicator.h"
#include "frame/widgetutilities.h"
#include "net/httprequest.h"
#include "resources/paxendoresources.h"
#include "site/sitessl.h"
#include "site/syncrequest.h"

#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

constexpr int candidateRole = Qt::UserRole + 1;
// A catalogue answer is a short list; anything bigger is not one.
constexpr qint64 maxAnswerBytes = 4 * 1024 * 1024;

// A member that is missing or not a string gives an empty string; a JSON number is not turned into
// its digits.
QString stringMember(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toString();
}

// An invalid index or bytes that do not parse give an empty object, so the members read from it
// are empty too.
QJsonObject candidateOf(const QModelIndex &index)
{
    return QJsonDocument::fromJson(index.data(candidateRole).toByteArray()).object();
}

QString previewTemplate()
{
    initPaxendoResources();
    QFile file(QStringLiteral(":/html/posterpreview.html"));
    // If the template cannot be opened the text is empty, and so is the preview made from it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QUrl siteAddress(const char *path)
{
    return SiteConfig::current().url(SiteConfig::Host::Web, QLatin1String(path));
}

} // namespace

PosterSearchDialog::PosterSearchDialog(QWidget *parent)
    : FramelessDialog(parent)
{
    setupForm();
    setFixedSize(size());

    m_model = new QStandardItemModel(m_posterListView);
    m_posterListView->setModel(m_model);
    m_posterListView->setResizeMode(QListView::Adjust);
    m_posterListView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Over the middle of the result list while answers are awaited.
    m_loadingIndicator = new BusyIndicator(m_posterListView);
    m_loadingIndicator->setObjectName(QStringLiteral("posterLoadingIndicator"));

    setupPreview();

    connect(
        m_searchButton, &QPushButton::clicked, this, &PosterSearchDialog::onSearchButtonClicked);
    connect(
        m_searchEdit, &QLineEdit::returnPressed, this, &PosterSearchDialog::onSearchButtonClicked);
    connect(m_registrationButton, &QPushButton::clicked, this,
        &PosterSearchDialog::onRegistrationButtonClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &PosterSearchDialog::onCloseButtonClicked);
    // setModel() gives the view its selection model, so this must come after it; another model set
    // later would need a new connection.
    connect(m_posterListView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &PosterSearchDialog::onPosterListViewCurrentRowChanged);
}

void PosterSearchDialog::setupForm()
{
    QBoxLayout *layout
        = DialogForm::setupDialog(this, "PosterSearchDialog", QStringLiteral("포스터 검색"),
            "posterSearchHeader", "posterSearchHeaderLabel", QStringLiteral("포스터 검색 결과"));

    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->addWidget(createSearchColumn());
    columns->addWidget(createImageColumn(), 1);
    layout->addLayout(columns, 1);

    m_registrationButton = DialogForm::createButton(
        this, "posterRegistrationButton", QStringLiteral("등록"), QSize(104, 32));
    m_closeButton = DialogForm::createButton(
        this, "posterCloseButton", QStringLiteral("닫기"), QSize(104, 32));
    layout->addLayout(
        DialogForm::createButtonRow(m_registrationButton, m_closeButton, QMargins(0, 0, 16, 16)));
}

QWidget *PosterSearchDialog::createSearchColumn()
{
    auto *column = new QFrame(this);
    column->setObjectName(QStringLiteral("posterSearchWordFrame"));
    column->setFixedWidth(296);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);

    auto *searchBox = new QFrame(column);
    searchBox->setObjectName(QStringLiteral("posterSearchBox"));
    searchBox->setFixedHeight(46);
    auto *boxLayout = new QHBoxLayout(searchBox);
    boxLayout->setSpacing(0);
    boxLayout->setContentsMargins(9, 9, 9, 9);
    m_searchEdit = new QLineEdit(searchBox);
    m_searchEdit->setObjectName(QStringLiteral("posterSearchButton2LineEdit"));
    m_searchEdit->setFixedHeight(28);
    // It has no label of its own: a screen reader names it by these.
    m_searchEdit->setAccessibleName(QStringLiteral("포스터 검색어"));
    m_searchEdit->setAccessibleDescription(
        QStringLiteral("등록할 컨텐츠의 제목을 입력하고 검색합니다"));
    boxLayout->addWidget(m_searchEdit);
    m_searchButton = DialogForm::createButton(
        searchBox, "posterSearchButton2", QStringLiteral("검색"), QSize(64, 28));
    boxLayout->addWidget(m_searchButton);
    layout->addWidget(searchBox);

    m_posterListView = new QListView(column);
    m_posterListView->setObjectName(QStringLiteral("posterListView"));
    layout->addWidget(m_posterListView);
    return column;
}

QWidget *PosterSearchDialog::createImageColumn()
{
    auto *column = new QFrame(this);
    column->setObjectName(QStringLiteral("posterSearchImageFrame"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(1, 1, 1, 1);
    m_posterImageWebview = new QWebEngineView(column);
    m_posterImageWebview->setObjectName(QStringLiteral("posterImageWebview"));
    nameWebView(m_posterImageWebview, QStringLiteral("포스터 미리보기"));
    // It only shows the chosen poster: nothing in it to operate.
    keepPageOutOfTabChain(m_posterImageWebview);
    layout->addWidget(m_posterImageWebview);
    return column;
}

void PosterSearchDialog::setupPreview()
{
    // The page goes in first, because the background and settings below belong to the page, and
    // the notice turns off that page's error page.
    m_posterImageWebview->setPage(new SiteWebPage(m_posterImageWebview));
    m_posterImageWebview->page()->setBackgroundColor(Qt::transparent);
    m_posterImageWebview->setContextMenuPolicy(Qt::NoContextMenu);
    m_posterImageWebview->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    LoadFailureNotice::attach(m_posterImageWebview);
    // Loaded last, so the notice already sees this first load start and finish.
    loadStartPage();
}

void PosterSearchDialog::loadStartPage()
{
    m_posterImageWebview->load(siteAddress("/contents/poster_select.html"));
}

// Puts the text into the field and goes the same way as a click, so an empty text clears the field
// but sends nothing.
void PosterSearchDialog::search(const QString &text)
{
    m_searchEdit->setText(text);
    onSearchButtonClicked();
}

void PosterSearchDialog::onSearchButtonClicked()
{
    // Trims the ends and reduces inner white space to single spaces, so a field of blanks counts
    // as empty and sends nothing.
    const QString text = m_searchEdit->text().simplified();
    if (text.isEmpty())
        return;
    showLoadingIndicator();
    // The preview of an earlier choice gives way to the start page while the search runs.
    loadStartPage();

    // A child of the dialog: closing it drops a search under way without a word.
    HttpTransport transport = siteTransport();
    // The limit is set on this copy, so it holds for the poster search only.
    transport.maxAnswerBytes = maxAnswerBytes;
    auto *request = new HttpRequest(transport, this);
    // Connected before start(), so that even an early end is not missed. The lambda carries the
    // request along because the handler reads the result from it.
    connect(request, &HttpRequest::finished, this,
        [this, request] { onSearchPosterWebResult(request); });
    request->start("GET", QUrl(searchAddress(text)),
        { { "Content-Type", "application/x-www-form-urlencoded" } });
}

QString PosterSearchDialog::searchAddress(const QString &title)
{
    // The encoded title can be full of percent signs; one arg() call with both parts inserts them
    // in a single pass and reads neither as a marker.
    return QStringLiteral("%1?%2").arg(siteAddress("/duro/poster.php").toString(),
        QLatin1String("title=") + percentEncodeEucKr(title));
}

void PosterSearchDialog::showLoadingIndicator()
{
    m_loadingIndicator->start();
}

void PosterSearchDialog::hideLoadingIndicator()
{
    m_loadingIndicator->stop();
}

// A failed exchange or an error status is silent; an answer over the bound
// is no list of candidates.
void PosterSearchDialog::onSearchPosterWebResult(HttpRequest *request)
{
    // Deletion waits for the event loop, so the request can still be read below, and every return
    // is covered.
    request->deleteLater();
    hideLoadingIndicator();
    // Kept apart from other errors: it is logged like them but ends in the message that no poster
    // was found instead of in silence.
    const bool oversized = request->error() == HttpRequest::Error::AnswerTooLarge;
    // Integer division accepts 200 to 299: 204 / 100 is 2, 302 / 100 is 3.
    const bool answered
        = request->error() == HttpRequest::Error::None && request->status() / 100 == 2;
    if (!answered) {
        qCWarning(lcEditor).noquote()
            << QStringLiteral("포스터 검색에 실패했습니다 (%1)")
                   .arg(request->error() == HttpRequest::Error::None
                           ? QStringLiteral("HTTP %1").arg(request->status())
                           : request->errorString());
    }
    if (!answered && !oversized)
        return;
    // Broken JSON, a body that is no object or a missing "post" all end as an empty array, and so
    // in the same message.
    const QJsonArray candidates = oversized
        ? QJsonArray()
        : QJsonDocument::fromJson(request->body()).object().value(QLatin1String("post")).toArray();
    if (candidates.isEmpty()) {
        showAlert(QStringLiteral("검색된 포스터가 없습니다."));
        return;
    }
    // Reached only with at least one candidate, so a search without result leaves the earlier rows
    // in place.
    listCandidates(candidates);
}

void PosterSearchDialog::listCandidates(const QJsonArray &candidates)
{
    // Removing the current row can report an invalid current index, which
    // onPosterListViewCurrentRowChanged lets pass without touching the preview.
    m_model->removeRows(0, m_model->rowCount());
    for (const QJsonValue &value : candidates) {
        // An entry that is no object becomes an empty one and is listed with empty text.
        const QJsonObject candidate = value.toObject();
        auto *item = new QStandardItem(stringMember(candidate, "rel_poster"));
        item->setData(QJsonDocument(candidate).toJson(QJsonDocument::Compact), candidateRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
}

void PosterSearchDialog::onPosterListViewCurrentRowChanged(
    const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous)
    const QModelIndex row = current.siblingAtColumn(0);
    if (!row.isValid())
        return;
    m_posterImageWebview->setHtml(previewPage(stringMember(candidateOf(row), "img_url")), QUrl());
}

QString PosterSearchDialog::previewPage(const QString &imgUrl) const
{
    // Read once, at the first preview, and reused by later ones. An address that
    // htmlImageAddress() refuses goes in as an empty string.
    static const QString page = previewTemplate();
    // One pass over both markers, so a "%2" inside the address stays as it is.
    return page.arg(htmlImageAddress(imgUrl), QString::number(m_posterImageWebview->width()));
}

void PosterSearchDialog::onRegistrationButtonClicked()
{
    const QModelIndex current = m_posterListView->currentIndex();
    // Without a chosen row the dialog stays open and the members keep their values.
    if (m_model->rowCount() == 0 || current.row() < 0)
        return;
    const QJsonObject candidate = candidateOf(current.siblingAtColumn(0));
    // Copied before accept(), so that they are set when the dialog reports its end.
    m_relPoster = stringMember(candidate, "rel_poster");
    m_imgUrl = stringMember(candidate, "img_url");
    m_idx = stringMember(candidate, "idx");
    accept();
}

void PosterSearchDialog::onCloseButtonClicked()
{
    reject();
}

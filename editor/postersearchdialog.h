#pragma once

#include "frame/framelessdialog.h"

class BusyIndicator;
class HttpRequest;
class QJsonArray;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QWebEngineView;

// Searches the site's poster catalogue by title, previews a candidate and
// returns the one the user registers. Each search is one GET of
// "/duro/poster.php" answered with {"post": [candidate, ...]}, a request of
// its own (no cookies of the site's session); answers are applied as they
// arrive. exec() gives 1 after a registration, 0 otherwise.
class PosterSearchDialog : public FramelessDialog {
    Q_OBJECT

public:
    explicit PosterSearchDialog(QWidget *parent = nullptr);

    // Puts the text into the search field and searches for it.
    void search(const QString &text);

    // The address text of a search for the title: the catalogue address, then
    // "title=" with the title's EUC-KR bytes in lower-case escapes. Sending
    // normalises the escapes to upper case (QUrl does), which reads the same.
    static QString searchAddress(const QString &title);

    // The registered candidate's values; empty before a registration.
    QString selectedRelPoster() const { return m_relPoster; }
    QString selectedImageUrl() const { return m_imgUrl; }
    QString selectedIdx() const { return m_idx; }

public slots:
    void onSearchButtonClicked();
    void onSearchPosterWebResult(HttpRequest *request);
    void onPosterListViewCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void onRegistrationButtonClicked();
    void onCloseButtonClicked();

private:
    void setupForm();
    QWidget *createSearchColumn();
    QWidget *createImageColumn();
    void setupPreview();
    void showLoadingIndicator();
    void hideLoadingIndicator();
    void loadStartPage();
    void listCandidates(const QJsonArray &candidates);
    QString previewPage(const QString &imgUrl) const;

    QStandardItemModel *m_model = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QListView *m_posterListView = nullptr;
    QWebEngineView *m_posterImageWebview = nullptr;
    QPushButton *m_registrationButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    BusyIndicator *m_loadingIndicator = nullptr;
    QString m_relPoster;
    QString m_imgUrl;
    QString m_idx;
};

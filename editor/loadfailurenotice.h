#pragma once

#include <QLabel>
#include <QWebEnginePage>

class QWebEngineView;

// Over an embedded view, a short Korean message of the program's own instead
// of the browser's English error page, while the view's page could not be
// loaded (the site does not answer, the connection is refused, its
// certificate is not trusted) or its renderer has ended. The browser's error
// page is turned off, so the view stays empty below the message; the message
// goes when a load starts or succeeds. Attach it once the view has its page:
// a page set later brings the browser's error page back.
class LoadFailureNotice : public QLabel {
    Q_OBJECT

public:
    static LoadFailureNotice *attach(QWebEngineView *view);

    static const QString loadFailedText;
    static const QString rendererEndedText;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LoadFailureNotice(QWebEngineView *view);
    void tell(const QString &text);
    void onLoadFinished(bool ok);
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);

    QWebEngineView *m_view;
};

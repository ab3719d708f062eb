/*
 * Lays a label over a web view and shows it when a load fails or the renderer ends abnormally. The
 * view's signals drive it: a start or a successful finish hides the label, a failure goes through
 * tell(). The label is in no layout, so an event filter on the view keeps its geometry in step.
 */
#include "editor/loadfailurenotice.h"

#include <QEvent>
#include <QWebEngineSettings>
#include <QWebEngineView>

const QString LoadFailureNotice::loadFailedText
    = QStringLiteral("페이지를 불러오지 못했습니다.\n인터넷 연결을 확인한 뒤 다시 열어 주세요.");
const QString LoadFailureNotice::rendererEndedText
    = QStringLiteral("페이지 표시가 중단되었습니다.\n창을 닫았다가 다시 열어 주세요.");

LoadFailureNotice *LoadFailureNotice::attach(QWebEngineView *view)
{
    // The view becomes the parent and deletes the notice with itself.
    return new LoadFailureNotice(view);
}

LoadFailureNotice::LoadFailureNotice(QWebEngineView *view)
    : QLabel(view)
    , m_view(view)
{
    setObjectName(QStringLiteral("loadFailureNotice"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    // The page below may be transparent; the message must stay readable.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
    setPalette(colours);
    hide();
    view->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    view->installEventFilter(this);
    connect(view, &QWebEngineView::loadStarted, this, &QWidget::hide);
    connect(view, &QWebEngineView::loadFinished, this, &LoadFailureNotice::onLoadFinished);
    connect(view, &QWebEngineView::renderProcessTerminated, this,
        &LoadFailureNotice::onRenderProcessTerminated);
}

bool LoadFailureNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        setGeometry(m_view->rect());
    return QLabel::eventFilter(watched, event);
}

void LoadFailureNotice::tell(const QString &text)
{
    setText(text);
    setGeometry(m_view->rect());
    // The view may have made its page widget after this label, so the label is raised each time to
    // lie above it.
    raise();
    show();
}

// A load cut short by the next one also ends "not ok"; the next one's start
// or success takes the message away again.
void LoadFailureNotice::onLoadFinished(bool ok)
{
    if (ok)
        hide();
    else
        tell(loadFailedText);
}

void LoadFailureNotice::onRenderProcessTerminated(
    QWebEnginePage::RenderProcessTerminationStatus status)
{
    // A normal end is no failure to report; a crash, a kill or an abnormal exit is.
    if (status != QWebEnginePage::NormalTerminationStatus)
        tell(rendererEndedText);
}

#include "handler/urlaction.h"

#include <QDebug>
#include <QUrl>

// No action is available in this build yet. Only the action is logged: the
// query may carry the user's credential.
void handleUrl(const QUrl &url)
{
    qWarning().noquote() << "[hovlink] 아직 처리할 수 없는 URL입니다. action :" << url.host();
}

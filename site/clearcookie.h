#pragma once

#include <QNetworkCookieJar>

// The site control's cookie jar. A plain jar whose whole content can be
// listed, so the control can empty it cookie by cookie.
class ClearCookie : public QNetworkCookieJar {
    Q_OBJECT

public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::QNetworkCookieJar;
};

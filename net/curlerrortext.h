#pragma once

#include <QString>

#include <curl/curl.h>

// What a failed transfer tells the user: for the common failures of a
// connection or a certificate, the phrase Qt's own network classes use,
// from Qt's catalogue (Korean once the program installed it), followed by
// curl's own words in parentheses for the log; curl's words alone otherwise.
QString curlErrorText(CURLcode code, long osErrno, const QString &curlWords);

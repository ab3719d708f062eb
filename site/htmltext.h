#pragma once

#include <QString>

// The text an HTML fragment shows, on one line: comments and what head,
// script, style and title hold are left out, tags are dropped (a block's
// edges and <br> part words, inline tags do not), character references are
// decoded, and white space is collapsed as QString::simplified() does. The
// site's short HTML answers are read this way without QtGui's text document,
// which gives the same text but for the named references beyond the common
// few (kept as written here) and an <img> (an object mark there, nothing here).
QString htmlText(const QString &html);

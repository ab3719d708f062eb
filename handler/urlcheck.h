#pragma once

#include <QString>

// Any web page can start hovlink with any text, so a command-line URL is
// checked before anything is done with it (the updater hand-over included).

// The longest URL accepted, in characters; the site's own links are far shorter.
constexpr int maxHandlerUrlLength = 4096;

// Why a command-line argument is refused as a URL to handle, as a log text
// that repeats nothing of the argument; empty when it is acceptable: a valid
// paxendoupload:// URL of at most maxHandlerUrlLength characters with no
// control character, neither written out nor percent-encoded.
QString urlRefusal(const QString &argument);

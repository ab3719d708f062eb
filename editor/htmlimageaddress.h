#pragma once

#include <QString>

// A picture address from a site answer as it may stand in the src attribute
// of an <img> tag the program writes: only http and https addresses, fully
// percent-encoded (no quote or angle bracket is left) and HTML-escaped, so an
// answer cannot put markup or script into a page. Anything else gives "".
QString htmlImageAddress(const QString &address);

#pragma once

#include <QString>

// One argument made safe for a Windows command line: quoted when it is empty
// or holds white space or a double quote, with the backslashes and quotes
// escaped so that the C runtime's parser gives the text back unchanged.
QString quoteArgument(const QString &text);

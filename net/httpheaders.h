#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Header lines in the order they are sent or arrived: name, value.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

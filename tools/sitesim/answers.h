#pragma once

#include "tools/sitesim/sitesim.h"

#include <QJsonObject>
#include <QString>

namespace sitesim {

// A JSON object answer, as the site's modules give it.
Answer jsonAnswer(const QJsonObject &object);
// A text answer in the site's legacy encoding, declared as such.
Answer eucKrAnswer(const QString &text);
// The JSON refusal of the site's modules: {"error": "error", "msg": text}.
Answer errorAnswer(const QString &message);

} // namespace sitesim

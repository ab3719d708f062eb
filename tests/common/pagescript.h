#pragma once

#include <QVariant>

class QWebEnginePage;

// Runs a script in the page and waits (at most ten seconds) for its result;
// an invalid value when none came.
QVariant runPageScript(QWebEnginePage *page, const QString &script);

// Prepares the embedded browser of a test process; call before the
// application object is made.
void prepareWebEngineTest();

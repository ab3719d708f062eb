#include "tests/common/pagescript.h"

#include <QCoreApplication>
#include <QTest>
#include <QWebEnginePage>

#include <memory>
#include <unistd.h>

QVariant runPageScript(QWebEnginePage *page, const QString &script)
{
    // Shared with the callback, which may come after a timed-out wait.
    const auto result = std::make_shared<QVariant>();
    const auto done = std::make_shared<bool>(false);
    page->runJavaScript(script, [result, done](const QVariant &value) {
        *result = value;
        *done = true;
    });
    if (!QTest::qWaitFor([&done] { return *done; }, 10000))
        qWarning("page script without result: %s", qPrintable(script));
    return *result;
}

void prepareWebEngineTest()
{
    // Chromium refuses to start its sandbox as root, as in CI.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

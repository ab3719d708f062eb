#pragma once

#include <QApplication>
#include <QTest>

#include <unistd.h>

// The main function of a test that shows web pages with QtWebEngine: as root
// Chromium runs only without its sandbox, and the engine needs shared OpenGL
// contexts set before the application object exists.
#define PAXENDO_WEBENGINE_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (::geteuid() == 0)                                                                      \
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                           \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

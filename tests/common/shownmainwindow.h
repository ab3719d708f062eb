#pragma once

#include "app/startup.h"
#include "data/settingskeys.h"
#include "shell/mainwindow.h"
#include "tests/common/sitefixture.h"

#include <QTest>

#include <memory>

// stowline's main window as the program opens it, against a sitesim of its
// own, for the tests that look at the real window on their own display.
class ShownMainWindow {
public:
    // The settings store, the site, the look and the window, shown and exposed.
    bool show()
    {
        initSettingsStore();
        m_site = std::make_unique<SiteFixture>();
        if (!m_site->isReady())
            return false;
        Startup::prepareLook();
        m_window = std::make_unique<mainwindow>();
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    // The window goes before the site it talks to.
    void close()
    {
        m_window.reset();
        m_site.reset();
    }

    mainwindow *window() const { return m_window.get(); }
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

private:
    std::unique_ptr<SiteFixture> m_site;
    std::unique_ptr<mainwindow> m_window;
};

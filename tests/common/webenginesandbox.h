#pragma once

// Lets the embedded browser start in a test that runs as root (as in CI),
// where Chromium refuses its sandbox. Create it before the application
// object (a static object of the test file does that).
class WebEngineSandbox {
public:
    WebEngineSandbox();
};

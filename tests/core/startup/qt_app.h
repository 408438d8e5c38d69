#pragma once
// One application object for the tests that need windows (headless under the offscreen platform).
#include <QApplication>

namespace sr::startup::testing {

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "test_core_startup";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

} // namespace sr::startup::testing

#pragma once
// One offscreen QApplication for every test of the binary that includes this header.
#include <QApplication>
#include <gtest/gtest.h>

namespace sr::testing {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            m_app = new QApplication(argc, argv);
        }
    }

private:
    QApplication* m_app = nullptr;
};

inline ::testing::Environment* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

} // namespace sr::testing

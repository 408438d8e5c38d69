// One QApplication for the whole test binary, created before the first test and kept to the end.
#include <QApplication>
#include <gtest/gtest.h>

namespace {
class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "sr_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            m_app = new QApplication(argc, argv);
    }

private:
    QApplication* m_app = nullptr;
};
const auto* kEnv = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
} // namespace

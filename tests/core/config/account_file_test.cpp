/*
 * Checks how the forum password travels between account.ini and memory: LoadSRini brings the
 * stored text into the settings, and SaveAccount writes it back in protected form or leaves the
 * file alone. AccountTest installs a FakeProtector through setDataProtector, a shared slot that
 * both directions depend on and that the base TearDown empties again. One test uses
 * KeyFileProtector on a key in the temporary folder, and another checks where the key path leads
 * when environment variables are missing.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/config/account_file.h"
#include "core/config/account_protection.h"
#include "core/config/file_ops.h"
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/ini_objects.h"
#include "tests/core/config/config_fixture.h"

namespace sr::config {
namespace {

using testing::ConfigTest;
using testing::FakeProtector;
using testing::readFile;
using testing::writeFile;

constexpr const char* kSecret = "s3cr€t pass";

class AccountTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        auto p = std::make_unique<FakeProtector>();
        // setDataProtector takes ownership, so the raw pointer is kept first; it must not be used
        // once the protector is replaced.
        m_protector = p.get();
        setDataProtector(std::move(p));
    }
    std::string account() { return readFile(path("account.ini")); }
    void expectSecretInNoFile() {
        // Subfolders are walked too, so a clear-text copy left beside or below account.ini also
        // fails the test.
        QDirIterator it(QString::fromStdString(m_folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const std::string file = it.next().toStdString();
            EXPECT_EQ(readFile(file).find(kSecret), std::string::npos) << file;
        }
    }
    FakeProtector* m_protector = nullptr;
};

TEST_F(AccountTest, AnEmptyAccountFileStaysEmpty) {
    createEmptyIfMissing(path("account.ini"));
    DefaultAccount(freshRun->AccountIni);
    createEmptyIfMissing(path("sr.ini"));
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    SaveAccount(settings(), freshRun->AccountIni);
    EXPECT_EQ(fileLength(path("account.ini")), 0);
}

TEST_F(AccountTest, AClearTextPasswordIsReadAndStoredProtectedAtExit) {
    writeFile(path("account.ini"),
              std::string("[SupportForumAccount]\r\nSupportUsername=Zoé\r\nSupportPassword=") + kSecret +
                  "\r\n");
    createEmptyIfMissing(path("sr.ini"));
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().SupportUsername, "Zoé");
    EXPECT_EQ(settings().SupportPassword, kSecret);
    // The password in memory equals the one in the file, yet the save must still write, because
    // the stored text is in the clear.
    SaveAccount(settings(), freshRun->AccountIni);
    const std::string stored = freshRun->AccountIni.ReadValue("SupportPassword", 0, "", "");
    EXPECT_TRUE(isProtectedForm(stored));
    EXPECT_EQ(passwordFromStored(stored), kSecret);
    expectSecretInNoFile();

    // A later run reads it back; an unchanged password is not rewritten.
    settings() = Settings{};
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().SupportPassword, kSecret);
    const std::string before = account();
    SaveAccount(settings(), freshRun->AccountIni);
    EXPECT_EQ(account(), before);
}

TEST_F(AccountTest, AValueThatCannotBeUnprotectedReadsEmptyAndStays) {
    settings().SupportPassword = kSecret;
    SaveAccount(settings(), freshRun->AccountIni);
    const std::string stored = freshRun->AccountIni.ReadValue("SupportPassword", 0, "", "");
    m_protector->refuse = true; // the key file is gone, or the file comes from another user
    createEmptyIfMissing(path("sr.ini"));
    ASSERT_TRUE(LoadSRini(settings(), *freshRun, m_load));
    EXPECT_EQ(settings().SupportPassword, "");
    EXPECT_TRUE(m_reports.empty());
    // Memory now holds an empty password, as after a deliberate clearing; the save has to tell the
    // two apart and keep the text it could not read.
    SaveAccount(settings(), freshRun->AccountIni);
    EXPECT_EQ(freshRun->AccountIni.ReadValue("SupportPassword", 0, "", ""), stored);

    freshRun->AccountIni.WriteValue("SupportPassword", 0, "", "", "protected:%%%not base64");
    EXPECT_EQ(passwordFromStored("protected:%%%not base64"), "");
}

TEST_F(AccountTest, ClearingThePasswordRemovesTheKey) {
    settings().SupportPassword = kSecret;
    SaveAccount(settings(), freshRun->AccountIni);
    settings().SupportPassword.clear();
    SaveAccount(settings(), freshRun->AccountIni);
    EXPECT_EQ(freshRun->AccountIni.ReadValue("SupportPassword", 0, "", "<missing>"), "<missing>");
}

TEST_F(AccountTest, WithoutProtectionThePasswordIsNeverWrittenInTheClear) {
    setDataProtector(nullptr);
    // The file starts with the secret in it, so the save must also remove old clear text, not
    // merely avoid adding more.
    writeFile(path("account.ini"),
              std::string("[SupportForumAccount]\r\nSupportPassword=") + kSecret + "\r\n");
    settings().SupportPassword = kSecret;
    SaveAccount(settings(), freshRun->AccountIni);
    expectSecretInNoFile();
}

} // namespace
} // namespace sr::config

namespace sr::config {
namespace {

// The key must be this user's secret: a key file others may read (or a link to one) is refused, so
// nothing is protected with it and nothing it protected can be read back.
TEST_F(ConfigTest, AKeyFileOthersMayReadIsRefused) {
    const std::string key = path("cfg/Stingrack/account.key");
    KeyFileProtector protector(key);
    // The test creates neither the folder nor the key, so the protector has to make both; the
    // chmod below fails otherwise.
    const auto sealed = protector.protect("pa55");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(protector.unprotect(*sealed), "pa55");
    // The same object has just unprotected the value, so the permissions must be looked at on each
    // use and not remembered.
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    EXPECT_FALSE(protector.unprotect(*sealed));
    EXPECT_FALSE(protector.protect("pa55"));
    // With the mode back at 0600 the key itself is acceptable again, so the refusal below comes
    // from the link alone.
    ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
    const std::string link = path("cfg/Stingrack/linked.key");
    ASSERT_EQ(::symlink(key.c_str(), link.c_str()), 0);
    EXPECT_FALSE(KeyFileProtector(link).unprotect(*sealed));
}

// Without HOME and XDG_CONFIG_HOME the key goes to the user's home from the password database, never to
// a folder that other users share.
TEST(AccountKeyPath, StaysInTheUsersOwnFolder) {
    const char* home = std::getenv("HOME");
    // Copies are needed because setenv and unsetenv can invalidate what getenv returned; home and
    // xdg later tell just whether the variable was set.
    const std::string savedHome = home ? home : "";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere/cfg", 1);
    EXPECT_EQ(defaultAccountKeyPath(), "/somewhere/cfg/Stingrack/account.key");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    const std::string fallback = defaultAccountKeyPath();
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(fallback, std::string(pw->pw_dir) + "/.config/Stingrack/account.key");
    EXPECT_NE(fallback.rfind("/tmp", 0), 0u);
    // A variable that was unset before stays unset instead of coming back empty.
    if (home)
        ::setenv("HOME", savedHome.c_str(), 1);
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

} // namespace
} // namespace sr::config

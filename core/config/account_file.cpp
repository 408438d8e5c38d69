#include "core/config/account_file.h"

#include <QByteArray>

#include "core/config/run_state.h"
#include "core/config/trap.h"

namespace sr::config {
namespace {

class NoProtection : public DataProtector {
public:
    std::optional<std::string> protect(const std::string&) override { return std::nullopt; }
    std::optional<std::string> unprotect(const std::string&) override { return std::nullopt; }
};

std::unique_ptr<DataProtector>& protectorSlot() {
    static std::unique_ptr<DataProtector> p = std::make_unique<NoProtection>();
    return p;
}

std::string rd(const char* key) {
    return runState().AccountIni.ReadValue(key, 0, "", "");
}
void wr(const char* key, const std::string& value) {
    runState().AccountIni.WriteValue(key, 0, "", "", value);
}

} // namespace

DataProtector& dataProtector() {
    return *protectorSlot();
}

void setDataProtector(std::unique_ptr<DataProtector> protector) {
    protectorSlot() = protector ? std::move(protector) : std::make_unique<NoProtection>();
}

bool isProtectedForm(const std::string& stored) {
    return stored.rfind(kProtectedMark, 0) == 0;
}

std::optional<std::string> protectPassword(const std::string& password) {
    const auto bytes = dataProtector().protect(password);
    if (!bytes)
        return std::nullopt;
    const QByteArray b64 = QByteArray::fromStdString(*bytes).toBase64();
    return std::string(kProtectedMark) + b64.toStdString();
}

std::string passwordFromStored(const std::string& stored) {
    if (stored.empty())
        return {};
    if (!isProtectedForm(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(stored.substr(std::char_traits<char>::length(kProtectedMark))),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return dataProtector().unprotect(decoded.decoded.toStdString()).value_or(std::string());
}

void DefaultAccount() {
    try {
        runState().AccountIni.SetSection("SupportForumAccount");
        wr("SupportUsername", "");
        wr("SupportPassword", "");
    } catch (const std::exception& e) {
        trapError("DefaultAccount (core/config/account_file.cpp)", e);
    }
}

void LoadAccount(Settings& s) {
    IniWriteBatch batch(runState().AccountIni);
    for (const char* key : {"SupportUsername", "SupportPassword"}) {
        if (rd(key).empty())
            wr(key, "");
    }
    s.SupportUsername = rd("SupportUsername");
    s.SupportPassword = passwordFromStored(rd("SupportPassword"));
    batch.Commit();
}

namespace {
void saveAccountKeys(const Settings& s) {
    if (rd("SupportUsername") != s.SupportUsername)
        wr("SupportUsername", s.SupportUsername);

    const std::string stored = rd("SupportPassword");
    const bool storedInClear = !stored.empty() && !isProtectedForm(stored);
    if (passwordFromStored(stored) == s.SupportPassword && !storedInClear)
        return;
    if (s.SupportPassword.empty()) {
        wr("SupportPassword", "");
        return;
    }
    if (const auto protectedText = protectPassword(s.SupportPassword))
        wr("SupportPassword", *protectedText);
    else if (storedInClear)
        wr("SupportPassword", ""); // never leave a password in the clear when it cannot be protected
}
} // namespace

void SaveAccount(const Settings& s) {
    IniWriteBatch batch(runState().AccountIni);
    saveAccountKeys(s);
    batch.Commit();
}

void SaveAccountAsStored() {
    Settings stored;
    stored.SupportUsername = rd("SupportUsername");
    stored.SupportPassword = passwordFromStored(rd("SupportPassword"));
    SaveAccount(stored);
}

} // namespace sr::config

/*
 * Keeps the support account's user name and password in an INI file, with the password passing
 * through a replaceable protector. Loading turns the stored text into the clear password in
 * Settings; saving compares that with the file and rewrites what differs. The helpers rd and wr
 * name no section, so the caller's cImpulse must already have the account section set. Load and
 * save each collect their writes in a batch and commit it last.
 */
#include "core/config/account_file.h"

#include <QByteArray>

#include "core/config/trap.h"

namespace sr::config {
namespace {

class NoProtection : public DataProtector {
public:
    std::optional<std::string> protect(const std::string&) override { return std::nullopt; }
    std::optional<std::string> unprotect(const std::string&) override { return std::nullopt; }
};

// The slot is filled on first use and holds a protector from then on, so dataProtector can
// dereference it without a test.
std::unique_ptr<DataProtector>& protectorSlot() {
    static std::unique_ptr<DataProtector> p = std::make_unique<NoProtection>();
    return p;
}

std::string rd(cImpulse& account, const char* key) {
    return account.ReadValue(key, 0, "", "");
}
void wr(cImpulse& account, const char* key, const std::string& value) {
    account.WriteValue(key, 0, "", "", value);
}

} // namespace

DataProtector& dataProtector() {
    return *protectorSlot();
}

// A null protector brings back NoProtection. The old protector is destroyed, so references from
// dataProtector must not be kept across this call.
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
    // Base64 turns arbitrary bytes into plain characters, with no line break or NUL to upset the
    // INI line.
    const QByteArray b64 = QByteArray::fromStdString(*bytes).toBase64();
    return std::string(kProtectedMark) + b64.toStdString();
}

std::string passwordFromStored(const std::string& stored) {
    if (stored.empty())
        return {};
    if (!isProtectedForm(stored))
        return stored;
    // Decoding starts after the 10 characters of the mark: "protected:QUJD" yields the bytes
    // "ABC". One bad character rejects the whole text and gives an empty password.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(stored.substr(std::char_traits<char>::length(kProtectedMark))),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return dataProtector().unprotect(decoded.decoded.toStdString()).value_or(std::string());
}

void DefaultAccount(cImpulse& account) {
    try {
        account.SetSection("SupportForumAccount");
        wr(account, "SupportUsername", "");
        wr(account, "SupportPassword", "");
    } catch (const std::exception& e) {
        trapError("DefaultAccount (core/config/account_file.cpp)", e);
    }
}

void LoadAccount(Settings& s, cImpulse& account) {
    IniWriteBatch batch(account);
    for (const char* key : {"SupportUsername", "SupportPassword"}) {
        // A key that is present but empty is removed; for an absent key there is nothing to
        // remove.
        if (rd(account, key).empty())
            wr(account, key, "");
    }
    s.SupportUsername = rd(account, "SupportUsername");
    s.SupportPassword = passwordFromStored(rd(account, "SupportPassword"));
    // Both settings are filled by now, so they keep their values even if this write raises an
    // error.
    batch.Commit();
}

namespace {
void saveAccountKeys(const Settings& s, cImpulse& account) {
    if (rd(account, "SupportUsername") != s.SupportUsername)
        wr(account, "SupportUsername", s.SupportUsername);

    const std::string stored = rd(account, "SupportPassword");
    const bool storedInClear = !stored.empty() && !isProtectedForm(stored);
    // Clear passwords are compared, since protecting the same one twice may give different text. A
    // stored text that cannot be unprotected reads as empty, so with an empty password in Settings
    // it stays in the file untouched.
    if (passwordFromStored(stored) == s.SupportPassword && !storedInClear)
        return;
    if (s.SupportPassword.empty()) {
        wr(account, "SupportPassword", "");
        return;
    }
    if (const auto protectedText = protectPassword(s.SupportPassword))
        wr(account, "SupportPassword", *protectedText);
    else if (storedInClear)
        wr(account, "SupportPassword", ""); // never leave a password in the clear when it cannot be protected
}
} // namespace

void SaveAccount(const Settings& s, cImpulse& account) {
    IniWriteBatch batch(account);
    saveAccountKeys(s, account);
    batch.Commit();
}

// A clear stored password equals itself in the comparison, but its clear form still sends it on to
// be protected. One already protected is left alone.
void SaveAccountAsStored(cImpulse& account) {
    Settings stored;
    stored.SupportUsername = rd(account, "SupportUsername");
    stored.SupportPassword = passwordFromStored(rd(account, "SupportPassword"));
    SaveAccount(stored, account);
}

} // namespace sr::config

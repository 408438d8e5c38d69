#pragma once
// The support-account file account.ini, section "SupportForumAccount": the user name in the clear,
// the password only in protected form. A value without the protected form's mark is a password
// stored in the clear by an earlier version: it is read as it stands and stored protected at the
// next exit. UI thread only.
#include <memory>
#include <optional>
#include <string>

#include "core/cimpulse.h"
#include "core/config/settings_values.h"

namespace sr::config {

// The per-user data protection: only the same user on the same machine can unprotect.
class DataProtector {
public:
    virtual ~DataProtector() = default;
    // The protected bytes, or nothing when protection is not available.
    virtual std::optional<std::string> protect(const std::string& clear) = 0;
    // The clear bytes, or nothing when the data cannot be unprotected (another user, another machine,
    // a missing key, damaged data).
    virtual std::optional<std::string> unprotect(const std::string& protectedBytes) = 0;
};

// The protection in use. Until one is installed nothing can be protected: the password is then kept
// in memory only and never written in the clear.
DataProtector& dataProtector();
void setDataProtector(std::unique_ptr<DataProtector> protector);

// The stored text of a protected password: the mark followed by the protected bytes in base64.
inline constexpr const char* kProtectedMark = "protected:";
bool isProtectedForm(const std::string& stored);
std::optional<std::string> protectPassword(const std::string& password);
// The password a stored text stands for: empty for an empty text or one that cannot be unprotected,
// the text itself when it is not in the protected form.
std::string passwordFromStored(const std::string& stored);

// Start-up: removes both keys (on an empty file nothing is written).
void DefaultAccount(cImpulse& account);
// The settings load's last step: the two keys into SupportUsername and SupportPassword.
void LoadAccount(Settings& s, cImpulse& account);
// The exit save's account step. Errors are raised to the caller.
void SaveAccount(const Settings& s, cImpulse& account);
// The exit save when the settings load never reached the account: the stored keys are saved as they
// are, so a password found in the clear is stored protected (or removed when it cannot be).
void SaveAccountAsStored(cImpulse& account);

} // namespace sr::config

#pragma once
// The per-user protection of the support password: AES-256-GCM under a key of the user's own, kept
// in a key file readable by that user alone (mode 0600) in the user's configuration folder. Another
// user, another machine or a lost key file cannot unprotect the stored value.
#include <memory>
#include <string>

#include "core/config/account_file.h"

namespace sr::config {

class KeyFileProtector : public DataProtector {
public:
    explicit KeyFileProtector(std::string keyFilePath);
    // Creates the key file on first use.
    std::optional<std::string> protect(const std::string& clear) override;
    // Never creates the key file: without it nothing can be unprotected.
    std::optional<std::string> unprotect(const std::string& protectedBytes) override;

private:
    std::optional<std::string> readKey() const;
    std::optional<std::string> createKey() const;
    std::string m_path;
};

// $XDG_CONFIG_HOME/Stingrack/account.key, or .config/Stingrack/account.key in $HOME or else in the
// user's home folder from the password database; empty when there is none (never a shared folder).
// An existing key file is used only when it is a regular file of this user with mode 0600 or stricter.
std::string defaultAccountKeyPath();

// Makes the key-file protection the program's data protection.
void installAccountProtection();

} // namespace sr::config

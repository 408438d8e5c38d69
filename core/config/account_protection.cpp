/*
 * Encrypts the password with AES-GCM under a random key kept in a file of the user's own.
 * Protecting reads the key, or creates it when none can be read; unprotecting just reads it. The
 * protected bytes are nonce, ciphertext and tag in that order, and both directions must agree on
 * this layout and on the extra authenticated text. Each failure along the way ends in an empty
 * optional, which callers take as protection not being available.
 */
#include "core/config/account_protection.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crypto/crypto_cipher.h"
#include "platform/crypto/crypto_random.h"

namespace sr::config {
namespace {

namespace crypto = sr::platform::crypto;

constexpr std::size_t kKeySize = 32;
// Authenticated with the data but not stored in it. Changing this text makes every password
// protected before unreadable.
constexpr const char kAad[] = "Stingrack support account";

bool makeFolders(const std::string& path) {
    // Makes each folder above the last name, starting after the root slash: "/a/b/key" makes "/a"
    // and "/a/b". Folders that exist are accepted with the mode they have.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

KeyFileProtector::KeyFileProtector(std::string keyFilePath) : m_path(std::move(keyFilePath)) {}

std::optional<std::string> KeyFileProtector::readKey() const {
    if (m_path.empty())
        return std::nullopt;
    // O_NOFOLLOW refuses a symbolic link as the last part of the path.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    // A key that someone else owns or may read is no secret of this user's: refuse it.
    struct stat st {};
    // The open descriptor is checked, not the path, so the file tested is the file read. Mode 0640
    // is refused because the group may read it; 0400 passes.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than a key is asked for, so a longer file reads as 33 bytes and is refused
    // instead of being cut to 32.
    std::string key(kKeySize + 1, '\0');
    const ssize_t n = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(kKeySize))
        return std::nullopt;
    key.resize(kKeySize);
    return key;
}

std::optional<std::string> KeyFileProtector::createKey() const {
    std::string key(kKeySize, '\0');
    if (m_path.empty() || !crypto::RandomBytes(reinterpret_cast<uint8_t*>(key.data()), key.size()) ||
        !makeFolders(m_path))
        return std::nullopt;
    // The key is written whole under a second name in the same folder, as a hard link cannot cross
    // file systems.
    const std::string temp = m_path + ".new";
    ::unlink(temp.c_str()); // left by a run that died here
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    // fchmod sets the exact mode whatever the umask took away. The sync comes before the link, so
    // the final name is not given to a half-written key.
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // link() fails when another run created the key meanwhile: that key then wins.
    if (!written || (::link(temp.c_str(), m_path.c_str()) != 0 && errno != EEXIST)) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    ::unlink(temp.c_str());
    // Reads back from the final name, which gives the winner's key if another run was first. An
    // existing file that readKey refuses is not replaced, and the result is then empty.
    return readKey();
}

std::optional<std::string> KeyFileProtector::protect(const std::string& clear) {
    auto key = readKey();
    if (!key)
        key = createKey();
    if (!key)
        return std::nullopt;
    std::string out(crypto::kAeadNonceSize + clear.size() + crypto::kAeadTagSize, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    // A fresh nonce for each call: using one twice under the same key breaks the protection of
    // GCM.
    if (!crypto::RandomBytes(bytes, crypto::kAeadNonceSize))
        return std::nullopt;
    // The clear text is copied to its final place and encrypted there. The tag goes right behind
    // it.
    std::copy(clear.begin(), clear.end(), out.begin() + crypto::kAeadNonceSize);
    if (!crypto::AeadSeal(crypto::Aead::AesGcm, reinterpret_cast<const uint8_t*>(key->data()), kKeySize,
                          bytes, reinterpret_cast<const uint8_t*>(kAad), sizeof kAad - 1,
                          bytes + crypto::kAeadNonceSize, clear.size(),
                          bytes + crypto::kAeadNonceSize + clear.size()))
        return std::nullopt;
    return out;
}

std::optional<std::string> KeyFileProtector::unprotect(const std::string& p) {
    // Without this test the length below would wrap around on short input. Exactly nonce plus tag
    // is valid and stands for an empty text.
    if (p.size() < crypto::kAeadNonceSize + crypto::kAeadTagSize)
        return std::nullopt;
    const auto key = readKey();
    if (!key)
        return std::nullopt;
    std::string data =
        p.substr(crypto::kAeadNonceSize, p.size() - crypto::kAeadNonceSize - crypto::kAeadTagSize);
    const auto* in = reinterpret_cast<const uint8_t*>(p.data());
    // Opening fails when the key, nonce, extra text or any data byte differs from what was sealed,
    // so no altered password comes out.
    if (!crypto::AeadOpen(crypto::Aead::AesGcm, reinterpret_cast<const uint8_t*>(key->data()), kKeySize, in,
                          reinterpret_cast<const uint8_t*>(kAad), sizeof kAad - 1,
                          reinterpret_cast<uint8_t*>(data.data()), data.size(),
                          in + p.size() - crypto::kAeadTagSize))
        return std::nullopt;
    return data;
}

std::string defaultAccountKeyPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    // A relative path is ignored, as it would depend on the current folder. With HOME as "/home/u"
    // and no XDG folder, the base is "/home/u/.config".
    if (xdg && *xdg == '/') {
        base = xdg;
    } else if (home && *home == '/') {
        base = std::string(home) + "/.config";
    } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
        base = std::string(pw->pw_dir) + "/.config";
    } else {
        return {}; // no folder of the user's own: nothing is protected, so nothing is stored
    }
    return base + "/Stingrack/account.key";
}

void installAccountProtection() {
    // The path is fixed here; no key file is made until the first password is protected.
    setDataProtector(std::make_unique<KeyFileProtector>(defaultAccountKeyPath()));
}

} // namespace sr::config

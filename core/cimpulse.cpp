/*
 * Reads and writes the entries of one INI file through the profile functions and turns their
 * failed results into VbError. Reads and writes with an empty section name use the object's
 * current section, so that has to be set first. ReadValue also records whether the entry was
 * usable, which the caller can ask for until the next read. A batch gathers the writes to the file
 * until it is committed, and CopySection is built on the same ReadValue and WriteValue.
 */
#include "core/cimpulse.h"

#include <cerrno>

#include "core/vb_convert.h"
#include "platform/error/vb_error.h"
#include "platform/ini/profile.h"

namespace sr {
namespace {

// Passed as the default of a read, so that a missing entry can be told from an empty one. An entry
// holding exactly this text counts as missing.
constexpr std::string_view kNotFoundFlag = "EntryNotFoundFlag";

void RaiseIfFailed(const ini::ProfileResult& r) {
    using S = ini::ProfileResult::Status;
    switch (r.status) {
    case S::Ok:
        return;
    case S::InvalidName:
    case S::InvalidValue:
        throw VbError(err::kInvalidCall, "Invalid procedure call or argument: " + r.message);
    case S::ReadFailed:
    case S::WriteFailed:
        break;
    }
    // Starts from the general file error and narrows it by errno; a code not listed below keeps
    // 75. A read-only file system, for example, becomes permission denied.
    int number = err::kPathFileAccess;
    if (r.errnoValue == EACCES || r.errnoValue == EPERM || r.errnoValue == EROFS)
        number = err::kPermissionDenied;
    else if (r.errnoValue == ENOENT || r.errnoValue == ENOTDIR)
        number = err::kPathNotFound;
    else if (r.errnoValue == ENOSPC || r.errnoValue == EDQUOT)
        number = err::kDiskFull;
    throw VbError(number, r.message);
}

} // namespace

std::string cImpulse::ReadValue(std::string_view key, std::int16_t kind, std::string_view section,
                                std::string_view defaultValue) {
    if (section.empty())
        section = m_section;
    // The size counts the closing NUL, so 1,024 here lets 1,023 bytes of value through.
    std::string text =
        ini::GetPrivateProfileString(section, key, kNotFoundFlag, kMaxValueBytes + 1, m_fileName);
    if (text == kNotFoundFlag) {
        m_entryNotFound = true;
        return std::string(defaultValue);
    }
    // Text that is not a number gives "0" here, not defaultValue, which serves missing entries
    // alone.
    if (kind == kNumericKind && !IsNumeric(text)) {
        m_entryNotFound = true;
        return "0";
    }
    m_entryNotFound = false;
    return text;
}

void cImpulse::WriteValue(std::string_view key, std::int16_t, std::string_view section, std::string_view,
                          std::string_view value) {
    if (section.empty())
        section = m_section;
    // No value, as opposed to an empty one, tells the profile function to remove the key.
    if (value.empty())
        RaiseIfFailed(ini::WritePrivateProfileString(section, key, std::nullopt, m_fileName));
    else
        RaiseIfFailed(ini::WritePrivateProfileString(section, key, value, m_fileName));
}

std::string cImpulse::FileText() const {
    return ini::ReadProfileText(m_fileName);
}

void cImpulse::ReplaceFileText(std::string_view text) {
    RaiseIfFailed(ini::ReplaceProfileText(text, m_fileName));
}

void cImpulse::DeleteSection(std::string_view section) {
    RaiseIfFailed(ini::WritePrivateProfileString(section, std::nullopt, std::nullopt, m_fileName));
}

void cImpulse::LoadSectionNames() {
    // The names are read before the old list is cleared, so an exception here leaves that list
    // whole. The empty entry put in front makes the first section number 1: three sections give
    // four entries and a count of 3.
    std::vector<std::string> names = ini::GetPrivateProfileSectionNames(m_fileName);
    m_sectionNames.clear();
    m_sectionNames.reserve(names.size() + 1);
    m_sectionNames.emplace_back();
    for (auto& n : names)
        m_sectionNames.push_back(std::move(n));
}

// The reference points into the list and goes stale at the next LoadSectionNames.
const std::string& cImpulse::SectionName(std::int32_t index) const {
    if (index < 1 || index > SectionCount())
        throw VbError(err::kSubscriptOutOfRange, "Subscript out of range");
    return m_sectionNames[static_cast<std::size_t>(index)];
}

struct IniWriteBatch::Impl {
    explicit Impl(std::string file) : batch(std::move(file)) {}
    ini::ProfileBatch batch;
};

// The file name is taken now; a later SetFileName on the object does not move the batch to another
// file.
IniWriteBatch::IniWriteBatch(const cImpulse& ini) : m_impl(new Impl(ini.FileName())) {}

IniWriteBatch::~IniWriteBatch() {
    delete m_impl;
}

void IniWriteBatch::Commit() {
    RaiseIfFailed(m_impl->batch.Commit());
}

void CopySection(cImpulse& ini, std::string_view sourceSection, std::string_view targetSection,
                 const std::string& filePath) {
    // The list is complete before the first write, so writing to the target cannot disturb the
    // loop.
    const std::vector<std::string> entries = ini::GetPrivateProfileSection(sourceSection, filePath);
    for (const std::string& entry : entries) {
        auto eq = entry.find('=');
        if (eq == std::string::npos)
            continue; // a line without "=" names no key
        // The key ends at the first "=", so a value may hold more of them: "FXP=a=b" gives the key
        // "FXP".
        const std::string key = entry.substr(0, eq);
        const std::string value = ini.ReadValue(key, 0, sourceSection, "");
        ini.WriteValue(key, 0, targetSection, "", value);
    }
}

} // namespace sr

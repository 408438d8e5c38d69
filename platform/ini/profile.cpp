/*
 * Puts the private-profile calls on top of the shared IniStore. A read runs a callback on the
 * parsed document and copies out what it needs; a write runs one on a copy, which the store keeps
 * only when the callback returns true. New names and values are checked before the store is
 * reached, and store results come back to callers through FromStore. ProfileReading and
 * ProfileBatch bracket such calls with the store's nesting holds and batches, which go by file
 * path, so the calls between must name the file by the same string.
 */
#include "platform/ini/profile.h"

#include "platform/ini/ini_document.h"
#include "platform/ini/ini_store.h"

namespace sr::ini {
namespace {

// The explicit length of 3 keeps the NUL in the search set; a view made from the literal alone
// would end before it.
bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

// The two Status enums number their values differently, so each case is mapped by name: ReadFailed
// is 1 in the store but 3 here, where 1 means InvalidName.
ProfileResult FromStore(const StoreResult& r) {
    ProfileResult p;
    p.errnoValue = r.errnoValue;
    p.message = r.message;
    switch (r.status) {
    case StoreResult::Status::Ok:
        p.status = ProfileResult::Status::Ok;
        break;
    case StoreResult::Status::ReadFailed:
        p.status = ProfileResult::Status::ReadFailed;
        break;
    case StoreResult::Status::WriteFailed:
        p.status = ProfileResult::Status::WriteFailed;
        break;
    }
    return p;
}

ProfileResult Refused(ProfileResult::Status status, std::string message) {
    ProfileResult p;
    p.status = status;
    p.message = std::move(message);
    return p;
}

} // namespace

bool IsValidSectionName(std::string_view name) {
    name = Trim(name);
    return !name.empty() && !HasLineBreakOrNul(name) && name.find(']') == name.npos;
}

bool IsValidKeyName(std::string_view name) {
    name = Trim(name);
    // The empty test comes first, so name[0] is read only when there is a character. "=" is
    // refused anywhere, the other three only in front: "a;b" passes, ";a" does not.
    return !name.empty() && !HasLineBreakOrNul(name) && name.find('=') == name.npos && name[0] != '[' &&
           name[0] != ';' && name[0] != '#';
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& file) {
    std::string result;
    // One byte of the size is set aside for a terminator, so 256 allows 255 bytes. The test for 0
    // keeps the unsigned subtraction from wrapping to a huge limit.
    const std::size_t max = bufferSize == 0 ? 0 : bufferSize - 1;
    IniStore::Instance().Read(file, [&](const IniDocument& doc) {
        const std::string* value = doc.Find(section, key);
        // A stored value is measured in the file's encoding, the default in UTF-8. With a limit of
        // 3, a stored "éééé" gives three characters from a Windows-1252 file but only one from a
        // UTF-8 file.
        if (value)
            result.assign(CutEncoded(*value, max, doc.encoding()));
        else
            result.assign(CutUtf8(defaultValue, max));
    });
    return result;
}

ProfileResult WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                                        std::optional<std::string_view> value, const std::string& file) {
    // Tested before the value, so a missing key removes the section even when a value is given.
    // Removals skip the name checks below, as they bring no new text into the file.
    if (!key) {
        return FromStore(
            IniStore::Instance().Modify(file, [&](IniDocument& doc) { return doc.RemoveSection(section); }));
    }
    if (!value) {
        return FromStore(IniStore::Instance().Modify(
            file, [&](IniDocument& doc) { return doc.RemoveKey(section, *key); }));
    }
    if (!IsValidSectionName(section))
        return Refused(ProfileResult::Status::InvalidName,
                       "section name \"" + std::string(section) + "\" cannot be written to " + file);
    if (!IsValidKeyName(*key))
        return Refused(ProfileResult::Status::InvalidName,
                       "key name \"" + std::string(*key) + "\" cannot be written to " + file);
    if (HasLineBreakOrNul(*value))
        return Refused(ProfileResult::Status::InvalidValue,
                       "the value of key \"" + std::string(*key) + "\" holds a line break");
    return FromStore(
        IniStore::Instance().Modify(file, [&](IniDocument& doc) { return doc.Set(section, *key, *value); }));
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file) {
    std::vector<std::string> names;
    IniStore::Instance().Read(file, [&](const IniDocument& doc) { names = doc.SectionNames(); });
    return names;
}

std::vector<std::string> GetPrivateProfileSection(std::string_view section, const std::string& file) {
    std::vector<std::string> entries;
    IniStore::Instance().Read(file, [&](const IniDocument& doc) { entries = doc.SectionEntries(section); });
    return entries;
}

std::string ReadProfileText(const std::string& file) {
    std::string text;
    IniStore::Instance().Read(file, [&](const IniDocument& doc) { text = doc.Text(); });
    return text;
}

ProfileResult ReplaceProfileText(std::string_view text, const std::string& file) {
    return FromStore(IniStore::Instance().Modify(file, [&](IniDocument& doc) {
        // Returning false for equal text spares the file a rewrite.
        if (doc.Text() == text)
            return false;
        doc.ReplaceText(text);
        return true;
    }));
}

ProfileReading::ProfileReading(std::string file) : m_file(std::move(file)) {
    IniStore::Instance().BeginReading(m_file);
}

ProfileReading::~ProfileReading() {
    IniStore::Instance().EndReading(m_file);
}

ProfileBatch::ProfileBatch(std::string file) : m_file(std::move(file)) {
    IniStore::Instance().BeginBatch(m_file);
}

ProfileBatch::~ProfileBatch() {
    if (m_open)
        IniStore::Instance().EndBatch(m_file);
}

ProfileResult ProfileBatch::Commit() {
    if (!m_open)
        return {};
    // Cleared before the batch ends, so the destructor does not end it again; inside nested
    // batches a second EndBatch would close the outer one too early.
    m_open = false;
    return FromStore(IniStore::Instance().EndBatch(m_file));
}

} // namespace sr::ini

#pragma once
// cImpulse: the one way the program reaches an INI data file. One object per file, holding the file's
// path and a current section.
//
// Thread contract: an object belongs to the thread that uses it (the user-interface thread for the
// program-wide objects); it holds no lock. The engine below it is safe from any thread except the
// audio thread, and sees changes that other processes make to the file.
//
// Errors are raised as VbError to the caller, whose own trap reports them:
//  - 5 for a name or value that cannot be written (a section name holding "]", a key holding "=",
//    any of them holding a line break);
//  - 70 (permission denied), 76 (path not found) or 75 (other file access error) when a write does not
//    reach the disk; the file then keeps its old contents;
//  - 9 for SectionName outside 1 to SectionCount.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

class cImpulse {
public:
    cImpulse() = default;
    explicit cImpulse(std::string fileName, std::string section = {})
        : m_fileName(std::move(fileName)), m_section(std::move(section)) {}

    // The stored value of `key` in `section` (the current Section when empty), or `defaultValue` when
    // missing; at most 1,023 bytes. Kind 5 asks for a number: text that is not one gives "0" and sets
    // the not-found flag. Every other kind returns the text unchanged.
    std::string ReadValue(std::string_view key, std::int16_t kind = 0, std::string_view section = {},
                          std::string_view defaultValue = {});

    // Stores `value` under `key`; an empty value removes the key. `kind` and `unused` are accepted and
    // ignored.
    void WriteValue(std::string_view key, std::int16_t kind, std::string_view section,
                    std::string_view unused, std::string_view value);

    // The whole file as UTF-8 text, and its replacement in one rewrite in the file's own encoding (for
    // reordering lines; errors as for WriteValue).
    std::string FileText() const;
    void ReplaceFileText(std::string_view text);

    bool EntryNotFound() const { return m_entryNotFound; }

    const std::string& Section() const { return m_section; }
    void SetSection(std::string section) { m_section = std::move(section); }

    // Removes the whole section; an empty name removes nothing (it does not fall back to Section).
    void DeleteSection(std::string_view section);

    // Lists the file's section names in file order. A missing file or one without sections gives 0.
    void LoadSectionNames();
    std::int32_t SectionCount() const { return static_cast<std::int32_t>(m_sectionNames.size()) - 1; }
    const std::string& SectionName(std::int32_t index) const;

    const std::string& FileName() const { return m_fileName; }
    void SetFileName(std::string fileName) { m_fileName = std::move(fileName); }

    // The value size the program reads back at most (the classic 1,024-byte buffer less its NUL).
    static constexpr std::size_t kMaxValueBytes = 1023;
    static constexpr std::int16_t kNumericKind = 5;

private:
    std::string m_fileName;
    std::string m_section;
    bool m_entryNotFound = false;
    std::vector<std::string> m_sectionNames{std::string()}; // index 0 is the unused empty entry
};

// Collects the writes to one object's file in memory and writes the file once at Commit (saving a
// palette writes some two thousand keys: one atomic rewrite instead of one per key). Reads through
// any object of that file see the collected writes. Commit raises VbError like WriteValue; without
// Commit the destructor writes the file and drops any error.
class IniWriteBatch {
public:
    explicit IniWriteBatch(const cImpulse& ini);
    ~IniWriteBatch();
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;
    void Commit();

private:
    struct Impl;
    Impl* m_impl;
};

// Copies every key of `sourceSection` into `targetSection`: entries are listed from the file at
// `filePath`, each value read and written through `ini` (a key empty in the source is removed from
// the target; keys only the target holds stay). Errors are raised to the caller.
void CopySection(cImpulse& ini, std::string_view sourceSection, std::string_view targetSection,
                 const std::string& filePath);

} // namespace sr

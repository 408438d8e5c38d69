#pragma once
// The private-profile functions, by the names the program calls them: read a key, write or remove a
// key, remove a section, list the section names, read a section. Built on IniStore (see its thread
// contract: any thread but the audio thread, calls serialised by one lock).
//
// A write that would change the file's structure is refused, so that a name or value cannot add or hide
// a line of the file: section names holding "]", keys holding "=" or starting with "[", ";" or "#", and
// any name or value holding CR, LF or NUL. A write that cannot reach the disk is reported, never passed over.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sr::ini {

struct ProfileResult {
    enum class Status { Ok, InvalidName, InvalidValue, ReadFailed, WriteFailed };
    Status status = Status::Ok;
    int errnoValue = 0;
    std::string message;
    bool ok() const { return status == Status::Ok; }
};

// The value of `key` in `section`, or `defaultValue` when the key or the section is missing; cut to at
// most `bufferSize` - 1 bytes in the file's encoding, never inside a character.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& file);

// With a value: writes or replaces the key (creating section and file as needed). Without a value:
// removes the key. Without a key: removes the whole section. Removing what is not there changes nothing.
ProfileResult WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                                        std::optional<std::string_view> value, const std::string& file);

// Section names in file order, each once; empty for a missing file or a file without sections.
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file);

// The section's entries in file order ("key=value", or the text of a line without "=").
std::vector<std::string> GetPrivateProfileSection(std::string_view section, const std::string& file);

// The whole text of the file as UTF-8 (empty for a missing file), and its replacement in one rewrite that
// keeps the file's encoding. For reordering a file's lines; the text is taken as it is.
std::string ReadProfileText(const std::string& file);
ProfileResult ReplaceProfileText(std::string_view text, const std::string& file);

// Whether `name` could be written as a section name or key name.
bool IsValidSectionName(std::string_view name);
bool IsValidKeyName(std::string_view name);

// While it lives, reads of `file` see its contents as first read (or as written since), without checking
// the file on each key: for many keys read together (a palette's button).
class ProfileReading {
public:
    explicit ProfileReading(std::string file);
    ~ProfileReading();
    ProfileReading(const ProfileReading&) = delete;
    ProfileReading& operator=(const ProfileReading&) = delete;

private:
    std::string m_file;
};

// Holds the writes to one file in memory until Commit (or destruction) writes the file once. Writes
// inside the batch report only refused names; Commit reports the disk write. Use it where many keys of
// one file change together (saving a palette).
class ProfileBatch {
public:
    explicit ProfileBatch(std::string file);
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;
    ProfileResult Commit();

private:
    std::string m_file;
    bool m_open = true;
};

} // namespace sr::ini

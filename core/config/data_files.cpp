/*
 * Looks after the data files in the program folder: repairs damaged INI files, writes missing
 * presets, refreshes the language file and keeps backups. A damaged file is copied aside first and
 * then replaced by its readable lines, and the paths returned feed the notice for the user. The
 * preset creators hand their tables to writePresets, which also completes a file whose first write
 * was cut short. The functions share no state in memory; what each does follows from the files it
 * finds on disk.
 */
#include "core/config/data_files.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <map>
#include <vector>

#include "core/cimpulse.h"
#include "core/config/file_ops.h"
#include "core/config/key_table.h"
#include "core/version.h"
#include "platform/ini/ini_document.h"

namespace sr::config {
namespace {

std::string backupName(const std::string& folder, const std::string& base, int n) {
    return folder + "/" + base + "_backup" + std::to_string(n) + ".ini";
}

// Compares content and not times, so a file saved again without changes counts as the same.
QByteArray checksum(const std::string& path) {
    return QCryptographicHash::hash(QByteArray::fromStdString(readWholeFile(path)),
                                    QCryptographicHash::Sha256);
}

// One key with its value for each section, in the order of the section table. With three sections
// the fourth value stays null and is not read.
struct PresetKey {
    const char* key;
    const char* values[4];
};

// A first write cut short leaves the defaults' text up to a line end inside a section (or nothing at
// all). A file that ends where a default section ends is read as the user's, who may have removed the
// sections after it: it stays as it is.
bool isCutShortDefaults(const std::string& path, const char* const* sections, int sectionCount,
                        const PresetKey* keys, int keyCount) {
    const std::string text = ini::IniDocument::Parse(readWholeFile(path)).Text();
    if (text.empty())
        return true;
    // Builds the full default text with the same loops as writePresets. Both texts come out of
    // IniDocument, so they can be compared character by character.
    ini::IniDocument whole;
    for (int s = 0; s < sectionCount; ++s)
        for (int k = 0; k < keyCount; ++k)
            whole.Set(sections[s], keys[k].key, keys[k].values[s]);
    const std::string defaults = whole.Text();
    // The file must be a true beginning of the defaults and end with a line end. The size test
    // also keeps the index below in range.
    if (text.size() >= defaults.size() || defaults.compare(0, text.size(), text) != 0 || text.back() != '\n')
        return false;
    // If the next default character opens a section, the file ends at a section border and is left
    // alone. A file ending after the first key of a section, with another key due, is cut short.
    return defaults[text.size()] != '[';
}

// Writes the default sections in one rewrite: into a new file, or the keys missing from a file whose
// first write was cut short. Any other existing file is left as it is.
void writePresets(const std::string& path, const char* const* sections, int sectionCount,
                  const PresetKey* keys, int keyCount) {
    const bool created = !fileExists(path);
    if (!created && !isCutShortDefaults(path, sections, sectionCount, keys, keyCount))
        return;
    cImpulse ini(path);
    IniWriteBatch batch(ini);
    for (int s = 0; s < sectionCount; ++s) {
        for (int k = 0; k < keyCount; ++k) {
            if (!created) {
                // Read just to set the not-found flag; the value itself is dropped. Keys already
                // present are skipped.
                ini.ReadValue(keys[k].key, 0, sections[s], "");
                if (!ini.EntryNotFound())
                    continue;
            }
            ini.WriteValue(keys[k].key, 0, sections[s], "", keys[k].values[s]);
        }
    }
    batch.Commit();
}

std::string trimmed(std::string_view s) {
    return std::string(ini::Trim(s));
}

bool controlChar(char c) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed, and accented
    // letters would count as control characters. Tab and the old end-of-file mark 0x1A are
    // allowed.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\x1A';
}

// Each line without its end (CR LF, LF or CR alone).
template <class F> void forEachLine(std::string_view bytes, F f) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
        f(bytes.substr(pos, stop - pos));
        pos = stop;
        // CR and then LF are skipped as one line end. "a\r\n\nb" gives "a", an empty line and "b",
        // and a line end at the very end adds no further line.
        if (pos < bytes.size() && bytes[pos] == '\r')
            ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
}

} // namespace

// Two things count as damage: a control character, or a section line with no closing bracket. A
// line that merely lacks "=" does not, and an empty file is whole.
bool IsDamagedIniText(std::string_view bytes) {
    bool damaged = false;
    forEachLine(bytes, [&](std::string_view line) {
        if (damaged)
            return;
        for (char c : line)
            if (controlChar(c))
                damaged = true;
        const std::string t = trimmed(line);
        if (!t.empty() && t[0] == '[' && t.find(']') == std::string::npos)
            damaged = true;
    });
    return damaged;
}

// Keeps comments, blank lines, section lines and key lines, and drops the rest. Sections that
// occur more than once are merged into the first, with their lines in file order.
std::string ReadableIniText(std::string_view bytes) {
    struct Section {
        std::string header;
        std::vector<std::string> lines;
    };
    std::vector<Section> sections{{}}; // the first holds the lines before any section line
    std::map<std::string, std::size_t> index;
    std::size_t current = 0;
    forEachLine(bytes, [&](std::string_view line) {
        for (char c : line)
            if (controlChar(c))
                return;
        // The trimmed copy serves to classify the line; the line itself is kept as it stood,
        // indentation included.
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') {
            sections[current].lines.push_back(std::string(line));
        } else if (t[0] == '[') {
            const std::size_t close = t.find(']');
            // The broken section line is dropped without changing the current section, so the keys
            // after it join the section before it.
            if (close == std::string::npos)
                return;
            // For "[VFD]" the bracket is at 4, so the 3 characters from position 1 are taken.
            const std::string key = ini::FoldName(std::string_view(t).substr(1, close - 1));
            // The number offered is the place a new section would get. "[VFD]" first gets 1 and
            // "[LCD]" 2; a second "[VFD]" is not added and leads back to 1.
            const auto [at, added] = index.emplace(key, sections.size());
            if (added)
                sections.push_back({std::string(line), {}});
            // Later key lines go to this section, whether it is new or met before.
            current = at->second;
        } else if (const std::size_t eq = t.find('='); eq != std::string::npos && eq > 0) {
            sections[current].lines.push_back(std::string(line));
        }
    });
    std::string out;
    for (const Section& s : sections) {
        // The group before the first section has no header, so its lines come out with nothing
        // above them.
        if (!s.header.empty())
            out += s.header + "\r\n";
        for (const std::string& l : s.lines)
            out += l + "\r\n";
    }
    return out;
}

// Returns the path of the copy set aside, or an empty text when the file is missing or undamaged
// and nothing was changed.
std::string SetAsideIfDamaged(const std::string& path) {
    if (!fileExists(path))
        return {};
    const std::string bytes = readWholeFile(path);
    if (!IsDamagedIniText(bytes))
        return {};
    const std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
    std::string aside = path + ".damaged-" + stamp;
    // A second copy within the same second gets "-2", the next "-3", so an earlier copy is not
    // overwritten.
    for (int n = 2; fileExists(aside); ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    writeWholeFile(aside, bytes); // the bytes already read: the file is read once
    // Comes after the copy, because from here on the original bytes are gone from this path.
    writeWholeFile(path, ReadableIniText(bytes));
    return aside;
}

std::string DamagedFilesNotice(const std::string& programFolder,
                               const std::vector<std::pair<std::string, std::string>>& damaged) {
    std::string text = "These files of Stingrack were damaged. Each was kept aside, unchanged, under the "
                       "name shown, and Stingrack goes on with what it could read of it:\r\n";
    for (const auto& [name, aside] : damaged) {
        // Shows the name without its folder. With no slash, npos + 1 wraps to 0 and the whole text
        // is shown.
        text += "\r\n" + name + ": kept as " + aside.substr(aside.find_last_of('/') + 1);
        const std::string base = name.substr(0, name.rfind('.'));
        // Backups are listed for these two files; for others the line ends with the kept name.
        if (base != "palette" && base != "HotJingles")
            continue;
        std::string backups;
        for (int n = 1; n <= 5; ++n)
            if (fileExists(backupName(programFolder, base, n)))
                backups += (backups.empty() ? "" : ", ") + base + "_backup" + std::to_string(n) + ".ini";
        if (base == "palette" && fileExists(programFolder + "/" + PaletteVersionCopyName()))
            backups += (backups.empty() ? "" : ", ") + PaletteVersionCopyName();
        text += backups.empty() ? " (no backups of it yet)" : "; its backups: " + backups;
    }
    return text + "\r\n\r\nAll these files are in " + programFolder + ".";
}

// The three tests run in turn on what is then on disk: a missing file, an original with a later
// time, and a file under 25,000 bytes. One of 24,999 bytes is replaced and one of 25,000 is kept.
void RefreshLanguageFile(const std::string& languagePath, const std::string& originalPath) {
    if (!fileExists(languagePath))
        copyFile(originalPath, languagePath);
    if (fileTimeNs(originalPath) > fileTimeNs(languagePath))
        copyFile(originalPath, languagePath);
    if (fileLength(languagePath) < 25000)
        copyFile(originalPath, languagePath);
}

// The three version numbers are joined with no separator. The copy and the damage notice both take
// the name from here, so they stay in step.
std::string PaletteVersionCopyName() {
    return "palette_pre" + std::to_string(kVersionMajor) + std::to_string(kVersionMinor) +
           std::to_string(kVersionRevision) + ".ini";
}

void MakePaletteVersionCopy(const std::string& programFolder) {
    const std::string copy = programFolder + "/" + PaletteVersionCopyName();
    // An existing copy is kept, so it holds the palette as it was when this version first made it.
    if (!fileExists(copy))
        copyFile(programFolder + "/palette.ini", copy);
}

void RotateBackups(const std::string& programFolder, const std::string& baseName) {
    const std::string file = programFolder + "/" + baseName + ".ini";
    const std::string first = backupName(programFolder, baseName, 1);
    // With the newest backup equal to the file, rotating would push out an older state for a
    // duplicate.
    if (fileExists(first) && checksum(first) == checksum(file))
        return;
    // Runs from the oldest down, so each target is free before the next move. With five backups, 5
    // is deleted, 4 becomes 5, and so on until 1 becomes 2 and the file is copied to 1.
    for (int i = 5; i >= 1; --i) {
        const std::string older = backupName(programFolder, baseName, i - 1);
        const std::string target = backupName(programFolder, baseName, i);
        if (fileExists(older)) {
            if (fileExists(target))
                deleteFile(target);
            moveFile(older, target);
        }
        // At 1 the older name is "_backup0", which this loop does not create. Whatever still
        // stands at 1 is removed to make room for the fresh copy.
        if (i == 1) {
            if (fileExists(target))
                deleteFile(target);
            copyFile(file, target);
        }
    }
}

void CreateUrlsFileIfMissing(const std::string& path) {
    if (!fileExists(path))
        writeWholeFile(path, std::string(kDefaultStreamAddress) + "\r\n");
}

// The values follow the order of the sections, so DateTimeColor is 4369 for "LCD". The counts 3
// and 5 passed below must match the two tables.
void CreateDISPpresetsIfMissing(const std::string& path) {
    static const char* const kSections[] = {"VFD", "LCD", "Negative LCD"};
    static const PresetKey kKeys[] = {
        {"DateTimeColor", {"33023", "4369", "46003"}}, {"CountDownColor", {"16777088", "8224", "40863"}},
        {"DispBackCol", {"0", "47031", "0"}},          {"RemainColor", {"33023", "8224", "40863"}},
        {"PalColor", {"16777088", "4369", "46003"}},
    };
    writePresets(path, kSections, 3, kKeys, 5);
}

// Changing the order or a value here also changes the text that isCutShortDefaults compares, so a
// file cut short under the old table would no longer be completed.
void CreateVUpresetsIfMissing(const std::string& path) {
    static const char* const kSections[] = {"Initial", "VFD", "LCD", "Negative LCD"};
    static const PresetKey kKeys[] = {
        {"VUGradient", {"1", "0", "0", "0"}},
        {"VUSolid", {"0", "1", "1", "1"}},
        {"VUPeak", {"1", "0", "0", "0"}},
        {"VUPeakDelay", {"100", "100", "100", "100"}},
        {"MidLevel", {"70", "70", "70", "70"}},
        {"HiLevel", {"90", "90", "90", "90"}},
        {"BackColor", {"0", "0", "47031", "0"}},
        {"LowColor", {"65280", "16777088", "40349", "30583"}},
        {"MidColor", {"65535", "33023", "32896", "38807"}},
        {"HiColor", {"255", "255", "15420", "52942"}},
    };
    writePresets(path, kSections, 4, kKeys, 10);
}

void CreateFXpresetsIfMissing(const std::string& path) {
    // Each preset is a single FXP entry of 11 numbers separated by commas, so one key covers all
    // four sections.
    static const char* const kSections[] = {"Bass boost", "Treble boost", "Tempo +10%", "Reverb 1 sec"};
    static const PresetKey kKeys[] = {
        {"FXP",
         {"7,3,1,0,0,0,0,0,0,0,0", "0,0,0,0,1,3,7,0,0,0,0", "0,0,0,0,0,0,0,0,10,0,0",
          "0,0,0,0,0,0,0,1004,0,0,0"}},
    };
    writePresets(path, kSections, 4, kKeys, 1);
}

} // namespace sr::config

#pragma once
// The data files that start-up creates when missing, the refresh of language.ini from the shipped
// language_original.ini, the one-time palette copy per program version and the five-generation
// backups of palette.ini and HotJingles.ini. Failures raise VbError to start-up's error path.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sr::config {

// A data file whose bytes cannot be an INI text: a control character (other than tab, CR, LF and a
// DOS end-of-file mark) or a section line without its "]".
bool IsDamagedIniText(std::string_view bytes);
// The lines of a damaged INI text that can still be read (blank lines, comments, section lines and
// key lines), each section once: a section named again adds its lines to the first. CR LF line ends.
std::string ReadableIniText(std::string_view bytes);
// A damaged file is kept aside unchanged as <name>.damaged-<yyyymmdd-hhmmss> and rewritten with what
// can be read of it; returns the full path it was kept under, empty when it is sound or missing.
std::string SetAsideIfDamaged(const std::string& path);
// What the user is told about the damaged files of one start: each file with the name it was kept
// under and, for the palettes and the hot jingles, the backups that are there, then the folder that holds
// them. `damaged` pairs a file's name in the program folder with the full path of its kept copy.
std::string DamagedFilesNotice(const std::string& programFolder,
                               const std::vector<std::pair<std::string, std::string>>& damaged);

// Copies language_original.ini over language.ini when language.ini is missing, older than the
// shipped file, or shorter than 25,000 bytes (each test in turn; one start may copy twice).
void RefreshLanguageFile(const std::string& languagePath, const std::string& originalPath);

// palette_pre<major><minor><revision>.ini beside palette.ini, copied once when missing.
std::string PaletteVersionCopyName();
void MakePaletteVersionCopy(const std::string& programFolder);

// Five generations B_backup1.ini (newest) to B_backup5.ini; nothing moves when backup 1 equals the file.
void RotateBackups(const std::string& programFolder, const std::string& baseName);

// urls.txt with its one default line.
void CreateUrlsFileIfMissing(const std::string& path);

// The preset files with their default sections, each written in one rewrite through its INI object
// (which must be bound to the path). An existing file is left as it is unless it holds only a leading
// part of the defaults (a first write cut short): then the rest is added.
void CreateDISPpresetsIfMissing(const std::string& path);
void CreateVUpresetsIfMissing(const std::string& path);
void CreateFXpresetsIfMissing(const std::string& path);

} // namespace sr::config

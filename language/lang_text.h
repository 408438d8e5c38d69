#pragma once
// The single lookup of a language text, used by every subsystem for its messages and captions.
// Texts live in language.ini (LanguageIni), one section per language; a value is read fresh from the
// file at every call, so an edited file counts at the next read.
//
// Thread contract: user-interface thread only (LanguageIni and the settings belong to it).
#include <string>
#include <string_view>

namespace sr::config {
struct Settings;
}

namespace sr::language {

// The text of `key`:
//  - key present with a non-empty value: that value (at most 1,023 bytes of the file's encoding);
//  - key present with an empty value: the empty text (the built-in text is not used);
//  - key, section or file missing (or the stored value is the reader's "EntryNotFoundFlag" marker):
//    `builtin`, and LangTextNotFound() is true until a read finds its key.
// `section` empty reads LanguageIni's current section (the one the last LnStrings call chose); pass
// the setting Language (see LangTextOfLanguage) to read that section by name.
std::string LangText(std::string_view key, std::string_view builtin = {}, std::string_view section = {});

// The same from the section named by the setting Language.
std::string LangTextOfLanguage(const config::Settings& settings, std::string_view key,
                               std::string_view builtin = {});

// Whether the last lookup found no key.
bool LangTextNotFound();

// Reads with an empty built-in text and gives `substitute` only when the key is missing (an empty value
// stays empty): the form for texts such as "SizeUnits" whose substitute is a built-in list.
std::string LangTextOr(std::string_view key, std::string_view substitute, std::string_view section = {});

// The probe key: a section without a non-empty value under it is unusable.
inline constexpr std::string_view kProbeKey = "mb_tmAnJin";
inline constexpr std::string_view kEnglish = "English";

// Sets LanguageIni's current section to the setting Language; when that section lacks a non-empty probe
// text, the current section and Language both become "English" (no further test: an unusable English
// section simply finds nothing). Returns true when the chosen language was usable.
bool ProbeLanguage(config::Settings& settings);

} // namespace sr::language

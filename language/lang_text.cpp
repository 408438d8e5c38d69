/*
 * Reads language texts through LanguageIni, which holds the current section and the not-found
 * state. ProbeLanguage sets the section that later reads with an empty section name use. The
 * not-found answer describes only the latest read, so it must be asked for before another read.
 */
#include "language/lang_text.h"

#include "core/config/settings_values.h"
#include "core/ini_objects.h"

namespace sr::language {

std::string LangText(std::string_view key, std::string_view builtin, std::string_view section) {
    return LanguageIni().ReadValue(key, 0, section, builtin);
}

std::string LangTextOfLanguage(const config::Settings& settings, std::string_view key,
                               std::string_view builtin) {
    return LanguageIni().ReadValue(key, 0, settings.Language, builtin);
}

bool LangTextNotFound() {
    return LanguageIni().EntryNotFound();
}

std::string LangTextOr(std::string_view key, std::string_view substitute, std::string_view section) {
    std::string text = LangText(key, {}, section);
    return LangTextNotFound() ? std::string(substitute) : text;
}

bool ProbeLanguage(config::Settings& settings) {
    std::string& language = settings.Language;
    LanguageIni().SetSection(language);
    // The empty section name reads the section just set.
    const std::string probe = LanguageIni().ReadValue(kProbeKey, 0, {}, {});
    if (!probe.empty() && !LanguageIni().EntryNotFound())
        return true;
    LanguageIni().SetSection(std::string(kEnglish));
    language = std::string(kEnglish);
    return false;
}

} // namespace sr::language

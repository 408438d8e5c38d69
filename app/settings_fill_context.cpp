/*
 * Gathers what the settings dialog's fill shows from the settings, the run state, the main
 * window's values and the loaded language texts into one struct returned by value. A separate
 * helper reports the size of a file on disk.
 */
#include "app/settings_fill_context.h"

#include <QFileInfo>

#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/ini_objects.h"
#include "core/startup/program_values.h"
#include "core/version.h"
#include "language/lang_text.h"
#include "language/language_values.h"
#include "mainwindow/main_values.h"

namespace sr::app {

mainwindow::SettingsFillContext SettingsFillContextNow(const config::Settings& settings,
                                                       const config::RunState& run,
                                                       const mainwindow::MainValues& values,
                                                       const language::LanguageValues& languages) {
    mainwindow::SettingsFillContext c;
    LanguageIni().LoadSectionNames();
    // Sections count from 1, so the loop runs up to and including SectionCount(): with three
    // sections it reads 1, 2 and 3. The names are loaded just before, ahead of the count being
    // asked for.
    for (std::int32_t i = 1; i <= LanguageIni().SectionCount(); ++i)
        c.languages.push_back(LanguageIni().SectionName(i));
    c.priorityNames = languages.sProcPrio;
    c.missingFileText = language::LangTextOfLanguage(settings, "errMissFile");
    c.timeAnnouncerFound = values.TimeAnnouncerFound != 0;
    c.siteUrl = run.SiteUrl;
    c.versionText = std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
                    std::to_string(kVersionRevision) + startup::kVersionSuffix;
    c.audioLibraryVersion = run.BassVersion;
    return c;
}

std::optional<double> ReadableFileSize(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    // A folder or a missing path fails isFile(). An empty but readable file passes and gives 0.0,
    // which the caller can tell from nullopt.
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    return double(info.size());
}

} // namespace sr::app

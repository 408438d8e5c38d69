#pragma once
// What the settings dialog's fill reads from the subsystems around it: the language list and texts, the
// time-announce file, the site and the versions; the size of a file the fill asks for. UI thread only.
#include <optional>
#include <string>

#include "mainwindow/settings_fill.h"

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config
namespace sr::language {
struct LanguageValues;
}
namespace sr::mainwindow {
struct MainValues;
}

namespace sr::app {

// `settings`: the dialog's, whose language picks the texts; `languages` gives the priority names the last
// language fill read; `run` the site and the audio library's version start-up found, `values` whether
// the time-announce file was found.
mainwindow::SettingsFillContext SettingsFillContextNow(const config::Settings& settings,
                                                       const config::RunState& run,
                                                       const mainwindow::MainValues& values,
                                                       const language::LanguageValues& languages);
// nullopt when the path is no readable file.
std::optional<double> ReadableFileSize(const std::string& path);

} // namespace sr::app

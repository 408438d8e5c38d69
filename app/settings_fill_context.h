#pragma once
// What the settings dialog's fill reads from the subsystems around it: the language list and texts, the
// time-announce file, the process priority, the site and the versions. UI thread only.
#include "mainwindow/settings_fill.h"

namespace sr::app {

mainwindow::SettingsFillContext SettingsFillContextNow();

} // namespace sr::app

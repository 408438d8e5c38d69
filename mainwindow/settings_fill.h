#pragma once
// The settings dialog's fill: the current settings carried into its controls once at start-up (and after
// a reset), as a function of the settings model that writes through a small interface the dialog
// implements. The fill also settles a few values: the auto-mix limit, an unknown priority class, the gap
// between joined buttons, the time-announce file's size. UI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/settings_controls.h"

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

struct MainValues;

// The dialog's controls as the fill writes them: its typed members (table()), each set through this
// interface so that a test can record what the fill wrote.
class SettingsDialogControls {
public:
    virtual ~SettingsDialogControls() = default;
    virtual const SettingsControls& table() const = 0;
    virtual void setTick(QWidget* control, int value) = 0;
    virtual void setEnabled(QWidget* control, bool on) = 0;
    virtual void setColour(QWidget* control, std::int32_t colour) = 0;
    // A text box's text or a label's caption.
    virtual void setText(QWidget* control, const std::string& text) = 0;
    virtual std::string text(QWidget* control) = 0;
    // A password box: shown masked, never copied out.
    virtual void setSecret(ui::TextBox* control, const std::string& secret) = 0;
    // Thumb picture (the program's slider pictures 101 to 116), then the maximum when given, then the value.
    virtual void setSlider(ui::Slider* control, int thumb, std::optional<int> max, int value) = 0;
    virtual void setItems(QWidget* control, const std::vector<std::string>& items) = 0;
    // The first item equal to the text; no item leaves the selection alone.
    virtual void selectText(QWidget* control, const std::string& text) = 0;
    // By index; -1 selects nothing.
    virtual void selectIndex(QWidget* control, int index) = 0;
    virtual void setTab(int tab) = 0;
    virtual void setTimeAnnounceButton(const std::string& caption, std::int32_t colour, bool bold) = 0;
    // The list keeps its value while it has no focus (the mouse wheel scrolls the panel instead).
    virtual void lockList(ui::ComboBox* control) = 0;
    // The window's size around the tab control and its button row, the focus holder off the panel, the
    // options panel inside its container and its scroll bar at the top.
    virtual void sizeWindow() = 0;
    virtual void placeInterfacePanel() = 0;
};

// What the fill reads besides the settings.
struct SettingsFillContext {
    std::vector<std::string> languages; // the section names of language.ini
    std::string priorityNames;          // sProcPrio: five names, comma-separated
    std::string missingFileText;        // errMissFile
    bool timeAnnouncerFound = false;
    std::string siteUrl, versionText, audioLibraryVersion;
    std::vector<std::string> displayPresets; // the section names of DISPpresets.ini, as read
};

// What the fill asks of the system: a file's size and the process's priority class.
class SettingsFillSystem {
public:
    virtual ~SettingsFillSystem() = default;
    virtual std::optional<double> fileSize(const std::string& path) = 0; // nullopt: cannot be read
    virtual void setProcessPriority(std::int32_t priorityClass) = 0;
};

// Values the fill settles.
struct SettingsFillResult {
    std::int16_t AutoMixTimeMax = 5000;
    double TAFileSize = 0;
    std::int16_t ButtonGap = 120;
};

SettingsFillResult FillSettingsDialog(SettingsDialogControls& dialog, config::Settings& s,
                                      const SettingsFillContext& context, SettingsFillSystem& system,
                                      double previousTAFileSize);

// The priority list's item of a stored class (-1 for 0: nothing selected), and a class that is none of
// the five becoming the normal one.
int PriorityItem(std::int32_t priorityClass);
std::int32_t KnownPriorityClass(std::int32_t priorityClass);

// A preset list: the sections of its file in alphabetical order (a file without sections: empty).
std::vector<std::string> SortedPresetNames(std::vector<std::string> sections);
// Fills the display or level-meter preset list from its file and disables its Add and Delete buttons.
void DISPpresetsRefresh(SettingsDialogControls& dialog);
void VUpresetsRefresh(SettingsDialogControls& dialog);
// Both lists of the settings dialog, when it exists (reached through `values`).
void OpenDialogPresetsRefresh(const MainValues& values);

// The settings dialog as the main window and the subsystems around it reach it; the program implements it.
class SettingsDialogLink : public SettingsFillSystem {
public:
    virtual SettingsDialogControls* controls() = 0; // null before the dialog exists
    virtual SettingsFillContext context() = 0;      // the language texts, files and versions the fill reads
};
// The assembly puts it into the main window's values (MainValues::dialog); none there ends the program
// naming it.
// The dialog's controls, through the link in `values`; null while the dialog does not exist.
SettingsDialogControls* SettingsDialogNow(const MainValues& values);

} // namespace sr::mainwindow

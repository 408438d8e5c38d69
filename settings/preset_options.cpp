// The presets lists' shared steps: typing, Add with its replace question, Delete with its question, and
// the rebuild at each opening of the dialog.
#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/settings_fill.h"
#include "platform/error/vb_error.h"
#include "platform/ui/check_box.h"
#include "platform/ui/message_box.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/presets.h"

#include <algorithm>

namespace sr::settings {
namespace {

// The fill runs only when SettingsDialogNow gives controls for these values. On null the refresh
// does nothing, so the callers need no check of their own.
void refreshWith(const mainwindow::MainValues& values, void (*fill)(mainwindow::SettingsDialogControls&)) {
    if (mainwindow::SettingsDialogControls* c = mainwindow::SettingsDialogNow(values))
        fill(*c);
}
void refreshVU(const mainwindow::MainValues& values) {
    refreshWith(values, mainwindow::VUpresetsRefresh);
}
void refreshDISP(const mainwindow::MainValues& values) {
    refreshWith(values, mainwindow::DISPpresetsRefresh);
}

} // namespace

// The file name is set again at each call, so a changed path in the run state is followed. The
// result refers to the dialog's own INI object and controls and must not outlive them.
PresetUi VUPresetUi(frmSett& f) {
    cImpulse& ini = f.dialog().VUpresetsIni;
    ini.SetFileName(f.run().VUpresetsPath);
    return {f.cmbVUpreset, f.btAddVUpreset, f.btDelVUpreset, ini, refreshVU, f.windowValues()};
}
PresetUi DISPPresetUi(frmSett& f) {
    cImpulse& ini = f.dialog().DISPpresetsIni;
    ini.SetFileName(f.run().DISPpresetsPath);
    return {f.cmbDISPpreset, f.btAddDISPpreset, f.btDelDISPpreset, ini, refreshDISP, f.windowValues()};
}

// No is the default button, so pressing Enter at once leaves the preset as it is. Only an explicit
// Yes gives true.
bool AskOverDialog(const char* textKey, const std::string& name) {
    const QString prompt = QString::fromStdString(mainwindow::LangText(textKey) + "\r\n" + name);
    return ui::MsgBox(prompt, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                      QStringLiteral("Stingrack"), &Sett()) == ui::vbYes;
}

bool isTicked(const ui::CheckBox* box) {
    return box->Value() == ui::vbChecked;
}

// Two failures leave by different ways: an empty name gives nothing and disables both buttons,
// while an unreadable preset throws error 13. The numbers come in the order of `keys`, not in the
// order of the file.
std::optional<std::vector<std::int32_t>> ChosenPreset(const PresetUi& p,
                                                      const std::vector<const char*>& keys) {
    const std::string name = p.list->Text().toStdString();
    if (name.empty()) {
        p.add->setEnabled(false);
        p.del->setEnabled(false);
        return std::nullopt;
    }
    p.ini.SetSection(name);
    std::optional<std::vector<std::int32_t>> v = ReadPreset(p.ini, name, keys);
    if (!v)
        throw VbError(13, "Type mismatch"); // a damaged preset changes nothing
    return v;
}

void PresetList_Change(const PresetUi& p) {
    if (p.list->Text().isEmpty()) {
        p.add->setEnabled(false);
        p.del->setEnabled(false);
    } else {
        // Typing enables Add alone. Delete is enabled by AddPreset once the name has been saved.
        p.add->setEnabled(true);
    }
}

void AddPreset(const PresetUi& p, const std::vector<std::pair<const char*, std::string>>& values) {
    const std::string name = p.list->Text().toStdString();
    if (name.empty())
        return;
    if (!PresetNameAllowed(name)) {
        std::string text = mainwindow::LangText("sPresetName");
        if (text.empty())
            text = "A preset name cannot hold \"]\" or a line break.";
        ui::MsgBox(QString::fromStdString(text), ui::vbOKOnly | ui::vbExclamation,
                   QStringLiteral("Stingrack"), &Sett());
        return;
    }
    // Names are compared as exact text. The first match asks and ends the search, so the question
    // comes at most once, and any answer but Yes returns before the file is touched.
    for (int i = 0; i < p.list->ListCount(); ++i)
        if (p.list->List(i).toStdString() == name) {
            if (!AskOverDialog("fxMsrp", name))
                return;
            break;
        }
    WritePreset(p.ini, name, values);
    p.refresh(p.values);
    // This follows the refresh because the rebuild may change the box: the saved name ends up
    // shown, with Delete enabled for it.
    p.list->setText(QString::fromStdString(name));
    p.del->setEnabled(true);
}

void DeletePreset(const PresetUi& p) {
    const std::string name = p.list->Text().toStdString();
    if (!AskOverDialog("fxMsdp", name))
        return;
    // Keeps an empty section name from reaching DeleteSection; the refresh below runs either way.
    if (!name.empty())
        p.ini.DeleteSection(name);
    p.refresh(p.values);
}

void RefreshPresetLists(const mainwindow::MainValues& values) {
    refreshVU(values);
    refreshDISP(values);
}

void RefreshOnOpening(frmSett& f) {
    RefreshPresetLists(f.windowValues());
    const config::Settings& s = f.values();
    // Maps speed 1 to 10 onto slider -10 to -1: speed 1 gives -10, 10 gives -1, and 14 is first
    // cut to 10 and gives -1.
    f.SlideVU->setValue(std::clamp(int(s.VUspeed), 1, 10) - 11); // a speed past the scale shows at its end
    f.SlideDispspeed->setValue(
        std::clamp(int(s.Dispspeed), f.SlideDispspeed->Min(), f.SlideDispspeed->Max()));
}

} // namespace sr::settings

// The audio and file options: main volume, auto-mix time, the audio-devices button, the time-announce
// signal file, the default and import folders, the four switches, process priority and the error log.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "audio/announce_streams.h"
#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/path_utils.h"
#include "core/program_folder.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "core/time_text.h"
#include "core/valid_file_name.h"
#include "core/widgets/folder_dialog.h"
#include "core/widgets/window_utils.h"
#include "mainwindow/captions.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_values.h"
#include "mainwindow/settings_fill.h"
#include "midi/midi_dispatcher.h"
#include "platform/ui/control_text.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/number_fields.h"
#include "settings/option_rules.h"

namespace sr::settings {
namespace {

// Both main-volume handlers end here after storing the percentage, so the setting and the engine
// get the same number.
void applyMainVolume(const frmSett& f, int percent) {
    audio::SetMainVolume(f.engineShared().graph, percent, f.values().DeviceSingleActive != 0, 50);
}

// Sets colour and weight on each call, so a successful load also takes back the look that a failed
// one left.
void showSignalButton(ui::CheckBox* button, const std::string& caption, bool failed) {
    button->setCaption(QString::fromStdString(caption));
    button->setForeColor(failed ? 0x0000FF : 0x000000);
    QFont font = button->font();
    font.setBold(failed);
    button->setFont(font);
}

} // namespace

// Handlers that test dialogOpen() ignore events raised while it is false, so setting the controls
// from code at that time does not write back into the settings.
void frmSett::connectAudio() {
    SlideVol->Scroll.connect([this](int v) { SlideVol_Scroll(v); });
    SlideVol->DblClick.connect([this] { SlideVol_dblClick(); });
    SlideAmix->Scroll.connect([this](int v) { SlideAmix_Scroll(v); });
    btDevices->MouseUp.connect([this](int, int, float, float) { btDevices_MouseUp(); });
    // A click on the signal button that leaves it pressed releases it again, which clicks once more.
    btSound->Click.connect([this] {
        // The second pass, with the button released, takes the other branch, so one press opens
        // the file dialog once.
        if (btSound->Value() == ui::vbChecked)
            btSound->setValue(ui::vbUnchecked);
        else
            ChangetmSound();
    });
    btBrowseSampleDir->Click.connect([this] { btBrowseSampleDir_Click(); });
    btResetSampleDir->Click.connect([this] { btResetSampleDir_Click(); });
    ckImportFiles->Click.connect([this] {
        if (!dialogOpen())
            return;
        Trap("frmSett.ckImportFiles_Click", [this] {
            values().ImportFiles = isTicked(ckImportFiles) ? 1 : 0;
            // The folder name can be edited only while importing is switched on.
            txtImportFolderName->setEnabled(values().ImportFiles == 1);
        });
    });
    txtImportFolderName->Change.connect([this] { txtImportFolderName_Change(); });
    // Connects a tick box to the 1 or 0 setting that a member pointer names. The inner handler
    // copies box, site and value, because it outlives this function; site must be a string that
    // lives on, such as the literals below.
    auto flag = [this](ui::CheckBox* box, const char* site, std::uint8_t config::Settings::*value) {
        box->Click.connect([this, box, site, value] {
            if (!dialogOpen())
                return;
            Trap(site, [&] { values().*value = isTicked(box) ? 1 : 0; });
        });
    };
    flag(ckOpenReloc, "frmSett.ckOpenReloc_Click", &config::Settings::OpenReloc);
    flag(ckAutoSave, "frmSett.ckAutoSave_Click", &config::Settings::AutoSave);
    flag(ckInhibSpBar, "frmSett.ckInhibSpBar_Click", &config::Settings::InhibSpBar);
    ckLogFadeOut->Click.connect([this] {
        if (!dialogOpen())
            return;
        Trap("frmSett.ckLogFadeOut_Click", [this] {
            const bool on = isTicked(ckLogFadeOut);
            values().LogFadeOut = on ? 1 : 0;
            // Written together with LogFadeOut, so the two agree after each click.
            values().FadeAttrib = on ? 0x1000002 : 2;
        });
    });
    cmbProcPrio->Click.connect([this] { cmbProcPrio_Click(); });
    CkErrLog->Click.connect([this] {
        if (!dialogOpen())
            return;
        Trap("frmSett.CkErrLog_Click",
             [this] { values().ErrorLog = config::SettingVariant::fromNumber(isTicked(CkErrLog) ? 1 : 0); });
    });
    btClearLog->Click.connect([this] { btClearLog_Click(); });
}

void frmSett::SlideVol_Scroll(int value) {
    if (!dialogOpen())
        return;
    Trap("frmSett.SlideVol_Scroll", [this, value] {
        // The limit keeps the value within what the std::uint8_t setting can hold.
        const int v = std::clamp(value, 0, 100);
        links().showMixerVolume(v);
        values().DeviceVolume[0] = std::uint8_t(v);
        txtVol->setCaption(QString::number(v) + QStringLiteral(" %"));
        applyMainVolume(*this, v);
    });
}

// Repeats the steps of SlideVol_Scroll with 100, so the reset does not rely on setValue raising
// Scroll, nor on dialogOpen().
void frmSett::SlideVol_dblClick() {
    Trap("frmSett.SlideVol_dblClick", [this] {
        SlideVol->setValue(100);
        links().showMixerVolume(100);
        values().DeviceVolume[0] = 100;
        txtVol->setCaption(QStringLiteral("100 %"));
        applyMainVolume(*this, 100);
    });
}

void frmSett::SlideAmix_Scroll(int value) {
    if (!dialogOpen())
        return;
    Trap("frmSett.SlideAmix_Scroll", [this, value] {
        values().AutoMixTime = AutoMixFromSlider(value);
        // Shows the converted time that was stored, not the raw slider position.
        TxtAmix->setText(QString::number(values().AutoMixTime));
    });
}

void frmSett::btDevices_MouseUp() {
    Trap("frmSett.btDevices_MouseUp", [this] {
        // The devices window shows before this one hides, so the focus passes straight to it: hidden first,
        // this window's focus would go to the main window for a moment, and a key then would act there.
        closeDialog(FocusAfterClose::NextWindow);
        links().showAudioDevices();
        // The window is hidden only if it really counts as closed by now; while SettingsOpen is
        // not 0 it stays.
        if (dialog().SettingsOpen == 0)
            HideWhenCovered();
    });
}

// Lets the user choose a new time-announce file and swaps it in. The file is opened first; only
// when that works are the old stream freed, the length and delay worked out, and the path stored.
// Cancelling changes no setting.
void frmSett::ChangetmSound() {
    try {
        config::Settings& s = values();
        cmDlg.Flags = ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly;
        cmDlg.Filter =
            QString::fromStdString(mainwindow::LangText("mDlgType") + "|" + audio::AudioFileFilter());
        cmDlg.DialogTitle = QString::fromStdString(mainwindow::LangText("mDlgAsTa"));
        cmDlg.InitDir = QString::fromStdString(s.LastcmDlgDir);
        // Clears the name from an earlier use, so the test below sees only what this dialog
        // returned.
        cmDlg.FileName.clear();
        if (!cmDlg.ShowOpen() || cmDlg.FileName.isEmpty())
            return;
        const std::string chosen = cmDlg.FileName.toStdString();
        // The folder is remembered even if the file then fails to load.
        s.LastcmDlgDir = GetPath(chosen);
        const std::string full = GetFullPath(chosen);
        const bool exists = QFileInfo(QString::fromStdString(full)).isFile();
        // The new file is opened beside the working announcement, which stays until this one is ready.
        const audio::StreamHandle stream = exists ? audio::OpenAnnounceStream(engineShared(), full) : 0;
        // Marks the file as found because it exists, whether or not it could be opened.
        if (exists)
            windowValues().TimeAnnouncerFound = 1;
        // Zero covers both a missing file and one that did not open. The former TAStream and
        // TimeAnnouncer stay in force; the button shows the failed file's name, and the recorded
        // size is cleared.
        if (stream == 0) {
            Error_(mainwindow::LangText("mLoadTAError"));
            showSignalButton(btSound, GetFileName(chosen), true);
            windowValues().TAFileSize = 0;
            return;
        }
        audio::EngineState& shared = engine();
        // Freed before the handle is overwritten, as the old stream could not be reached
        // afterwards.
        audio::FreeAnnounceStream(shared.TAStream);
        shared.TAStream = stream;
        // Kept as chosen until btCaption has made the button's caption from it; it becomes
        // relative further down.
        s.TimeAnnouncer = chosen;
        mainwindow::GridState& g = gridState();
        g.TADuration = seconds2msd(audio::StreamLengthSeconds(stream));
        audio::FillBuffer(stream);
        const long length = audio::StreamSeconds(stream);
        g.TALength = std::int32_t(length);
        // A length of 0 whole seconds skips this block; otherwise the delay would be cut to 0.
        if (length > 0) {
            // With no main window, or one of another type, the cast gives null and the stored
            // TimeAnnDel is used instead of the shown delay.
            auto* m = dynamic_cast<mainwindow::frmMain*>(startup().mainWindow());
            QWidget* delay = m ? m->fixed.DTDelay : nullptr;
            const std::optional<long> shown =
                delay ? NumberValue(ui::controlCaption(delay).toStdString()) : std::nullopt;
            // The delay may not exceed the announcement: a shown 12 with a length of 8 becomes 8,
            // is displayed as "08" and is stored; with a length of 20 it stays 12.
            long d = shown.value_or(s.TimeAnnDel);
            if (length < d)
                d = length;
            if (delay)
                ui::setControlCaption(delay, QString::asprintf("%02ld", d));
            links().DTDelay_Change();
            s.TimeAnnDel = std::int16_t(d);
        }
        showSignalButton(btSound, audio::btCaption(s, s.TimeAnnouncer), false);
        windowValues().TimeAnnouncerFound = 1;
        s.TimeAnnouncer = GetRelPath(s.TimeAnnouncer);
        // Measured through the full path, since TimeAnnouncer may be relative by now and would
        // depend on the current folder.
        windowValues().TAFileSize = double(QFileInfo(QString::fromStdString(full)).size());
        links().TmAnnFormat();
    } catch (...) {
        // Ends quietly, leaving what was done so far.
    }
}

void frmSett::btBrowseSampleDir_Click() {
    Trap("frmSett.btBrowseSampleDir_Click", [this] {
        const std::string caption = mainwindow::LangText("sfbtSelect");
        const std::string folder = BrowseForFolder(this, caption, caption, values().SampleDir);
        // An empty result means that no folder was picked, and the present one is kept.
        if (folder.empty())
            return;
        values().SampleDir = folder;
        lblSampleDir->setCaption(QString::fromStdString(folder));
    });
}

void frmSett::btResetSampleDir_Click() {
    Trap("frmSett.btResetSampleDir_Click", [this] {
        values().SampleDir = InProgramFolder("Audio_Sample");
        // The label is filled from the setting, so it shows exactly the path that was stored.
        lblSampleDir->setCaption(QString::fromStdString(values().SampleDir));
    });
}

// Replaces the typed text by the form ValidFileName returns. It only corrects the box; no setting
// is written here.
void frmSett::txtImportFolderName_Change() {
    Trap("frmSett.txtImportFolderName_Change", [this] {
        const QString text = txtImportFolderName->Text();
        bool kept = false;
        const QString valid =
            QString::fromStdString(ValidFileName(text.toStdString(), "_", "", false, true, kept));
        // Also ends the repeat: setText below raises Change again, and that pass stops here once
        // the text comes back unchanged.
        if (valid == text)
            return;
        // Read before setText replaces the text. If the corrected name is shorter, the caret goes
        // to its end: 10 in a name of 7 becomes 7.
        const int caret = txtImportFolderName->SelStart();
        txtImportFolderName->setText(valid);
        txtImportFolderName->setSelStart(std::min(caret, int(valid.size())));
    });
}

void frmSett::cmbProcPrio_Click() {
    if (!dialogOpen())
        return;
    Trap("frmSett.cmbProcPrio_Click", [this] {
        // Indexed by the list position, so the order must match the entries of cmbProcPrio. The
        // setting holds the class value, not the index: the third entry stores 32.
        static constexpr std::int32_t kClasses[] = {128, -32768, 32, 16384, 64};
        const int i = cmbProcPrio->ListIndex();
        // ListIndex is negative when nothing is selected, which would read outside the table.
        if (i < 0 || i > 4)
            return;
        values().ProcPriority = kClasses[i];
        SetProcessPriority(values().ProcPriority); // a refused raise is ignored
    });
}

void frmSett::btClearLog_Click() {
    Trap("frmSett.btClearLog_Click", [] {
        const QString log = QString::fromStdString(InProgramFolder("Error.log"));
        // A log that does not exist is no error, and the result of the removal is not checked, so
        // a failure stays unreported.
        if (QFile::exists(log))
            QFile::remove(log);
    });
}

} // namespace sr::settings

#include "mainwindow/settings_fill.h"

#include <algorithm>
#include <cmath>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/program_folder.h"
#include "core/state_owner.h"
#include "core/vb_strings.h"
#include "mainwindow/captions.h"
#include "mainwindow/forms_load.h"
#include "platform/ini/profile.h"

namespace sr::mainwindow {
namespace {

int tick(int v) {
    return v == 1 ? 1 : 0;
}

std::string dec(long long v) {
    return std::to_string(v);
}

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(dec(i));
    return out;
}

std::int32_t colourOf(const config::SettingVariant& v) {
    const double n = v.toNumber();
    return std::isfinite(n) ? std::int32_t(std::llround(n)) : 0;
}

void presetsRefresh(SettingsDialogControls& d, const char* file, const char* list, const char* add,
                    const char* del, cImpulse& ini, const char* site) {
    Trap(site, [&] {
        d.setItems(list, {});
        d.setEnabled(add, -1, false);
        d.setEnabled(del, -1, false);
        ini.SetFileName(InProgramFolder(file));
        d.setItems(list, SortedPresetNames(ini::GetPrivateProfileSectionNames(ini.FileName())));
    });
}

} // namespace

int PriorityItem(std::int32_t c) {
    switch (c) {
    case 128:
        return 0;
    case -32768:
        return 1;
    case 32:
        return 2;
    case 16384:
        return 3;
    case 64:
        return 4;
    default:
        return -1;
    }
}

std::int32_t KnownPriorityClass(std::int32_t c) {
    return c == 0 || PriorityItem(c) >= 0 ? c : 32;
}

std::vector<std::string> SortedPresetNames(std::vector<std::string> sections) {
    std::sort(sections.begin(), sections.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    return sections;
}

void DISPpresetsRefresh(SettingsDialogControls& d) {
    presetsRefresh(d, "DISPpresets.ini", "cmbDISPpreset", "btAddDISPpreset", "btDelDISPpreset",
                   DISPpresetsIni, "DISPpresetsRefresh (mainwindow/settings_fill.cpp)");
}

void VUpresetsRefresh(SettingsDialogControls& d) {
    presetsRefresh(d, "VUpresets.ini", "cmbVUpreset", "btAddVUpreset", "btDelVUpreset", VUpresetsIni,
                   "VUpresetsRefresh (mainwindow/settings_fill.cpp)");
}

namespace {
SettingsDialogLink* g_dialog = nullptr;
}
void InstallSettingsDialogLink(SettingsDialogLink* link) {
    g_dialog = link;
}
SettingsDialogLink* InstalledSettingsDialogLink() {
    return g_dialog;
}
SettingsDialogControls* SettingsDialogNow() {
    return g_dialog ? g_dialog->controls() : nullptr;
}

void OpenDialogPresetsRefresh() {
    if (SettingsDialogControls* dialog = SettingsDialogNow()) {
        DISPpresetsRefresh(*dialog);
        VUpresetsRefresh(*dialog);
    }
}

namespace {

StateOwner<SettingsFillResult>& settingsFillValuesOwner() {
    static StateOwner<SettingsFillResult> o;
    return o;
}

} // namespace

SettingsFillResult& settingsFillValues() {
    return settingsFillValuesOwner().get();
}
void InstallSettingsFillResult(SettingsFillResult* state) {
    settingsFillValuesOwner().install(state);
}
SettingsFillResult* InstalledSettingsFillResult() {
    return settingsFillValuesOwner().installed();
}

SettingsFillResult FillSettingsDialog(SettingsDialogControls& d, config::Settings& s,
                                      const SettingsFillContext& c, SettingsFillSystem& system,
                                      double previousTAFileSize) {
    SettingsFillResult r;
    r.TAFileSize = previousTAFileSize;
    FillStep([&] { d.sizeWindow(); });

    // Display.
    FillStep([&] {
        d.selectText("cmbDate", s.DateFormat);
        d.selectText("cmbTime", s.TimeFormat);
        d.setColour("picDispBackground", s.DispBackCol);
        d.setColour("DTColsel", s.DateTimeColor);
        d.setColour("CDColSel", s.CountDownColor);
        d.setText("TxtWarTim", dec(s.RemainWarn));
        d.setTick("ckWarnAll", -1, tick(s.WarnAllJ));
        d.setSlider("SlideWarningBlink", 112, std::nullopt, s.BlinkWarn);
        d.setColour("ColSel", s.RemainColor);
        d.setTick("ckDispCSec", -1, tick(s.DispCSec));
        d.setSlider("SlideDispspeed", 112, std::nullopt, s.Dispspeed);
        d.setTick("ckDisPalName", -1, tick(s.DisPalName));
        d.setTick("ckLockDisPalName", -1, tick(s.LockDisPalName));
        d.setColour("ColPal", s.PalColor);
    });
    FillStep([&] { DISPpresetsRefresh(d); });

    // MIDI.
    FillStep([&] {
        d.setTick("ckMIDIEnable", 0, tick(s.MIDIEnabled));
        d.setTick("ckMIDIEnable", 1, tick(s.MIDIAutoHide));
        d.setTick("ckMIDIEnable", 2, tick(s.MIDIOutFixedEnabled));
        d.setItems("cmbMIDIOutFixedChan", numbers(1, 16));
        d.selectIndex("cmbMIDIOutFixedChan", std::clamp<int>(s.MIDIOutFixedChan, 1, 16) - 1);
        d.setText("txtMIDIOutVel", dec(s.MIDIOutFixedVel));
    });

    // Audio.
    FillStep([&] {
        d.setSlider("SlideVol", 110, std::nullopt, s.DeviceVolume[0]);
        d.setText("txtVol", dec(s.DeviceVolume[0]) + " %");
    });
    FillStep([&] {
        std::string caption = s.TimeAnnouncer.empty() ? std::string() : audio::btCaption(s.TimeAnnouncer);
        if (c.timeAnnouncerFound) {
            if (auto size = system.fileSize(s.TimeAnnouncer))
                r.TAFileSize = *size;
            d.setTimeAnnounceButton(caption, 0, false);
        } else {
            r.TAFileSize = 0;
            d.setTimeAnnounceButton(c.missingFileText, 0xFF, true);
        }
    });
    FillStep([&] {
        r.AutoMixTimeMax = 5000;
        if (s.AutoMixTime > r.AutoMixTimeMax)
            s.AutoMixTime = r.AutoMixTimeMax;
        d.setText("TxtAmix", dec(s.AutoMixTime));
        d.setTick("ckLogFadeOut", -1, tick(s.LogFadeOut));
        d.setSlider("SlideAmix", 102, r.AutoMixTimeMax, s.AutoMixTime);
        d.setText("lblSampleDir", s.SampleDir);
        d.setTick("ckImportFiles", -1, tick(s.ImportFiles));
        d.setEnabled("txtImportFolderName", -1, s.ImportFiles == 1);
        d.setText("txtImportFolderName", s.ImportFolderName);
        d.setTick("ckOpenReloc", -1, tick(s.OpenReloc));
        d.setTick("ckAutoSave", -1, tick(s.AutoSave));
    });
    FillStep([&] {
        d.setItems("cmbProcPrio", Split(c.priorityNames, ","));
        if (s.ProcPriority == 0)
            return;
        s.ProcPriority = KnownPriorityClass(s.ProcPriority);
        system.setProcessPriority(s.ProcPriority);
        d.selectIndex("cmbProcPrio", PriorityItem(s.ProcPriority));
    });
    FillStep([&] { d.setTick("CkErrLog", -1, s.ErrorLog.toNumber() == 1 ? 1 : 0); });

    // Interface: the language list, the general options, the colours.
    FillStep([&] {
        d.setItems("cmbLang", SortedPresetNames(c.languages));
        const auto at = std::find(c.languages.begin(), c.languages.end(), s.Language);
        if (at == c.languages.end())
            d.selectIndex("cmbLang", -1);
        else
            d.selectText("cmbLang", s.Language);
    });
    FillStep([&] {
        d.setTick("ckFullScreen", -1, tick(s.FullScreen));
        d.setEnabled("ckClockEnabled", 0, s.MinimalView == 1);
        d.setEnabled("ckClockEnabled", 1, s.MinimalView == 1 && s.ClockEnabled == 1);
        d.setTick("ckJoinedJButtons", -1, tick(s.JoinedJButtons));
        r.ButtonGap = s.JoinedJButtons == 1 ? 0 : 120;
        d.setTick("ckOnTop", -1, tick(s.AlwaysOnTop));
        d.setTick("ckConfirmExit", -1, tick(s.ConfirmExit));
        d.setTick("ckShutdownOnQuit", -1, tick(s.ShutdownOnQuit));
        d.setTick("ckHoldExitToShutDown", -1, tick(s.HoldExitToShutDown));
        d.setTick("ckClockEnabled", 0, tick(s.ClockEnabled));
        d.setTick("ckClockEnabled", 1, tick(s.DateEnabled));
        d.setTick("ckDisplayJingleSearch", -1, tick(s.DisplayJingleSearch));
        d.setTick("ckResultsInSearch", -1, tick(s.ResultsInSearch));
        d.setText("TxtAutoClJSearch", dec(s.AutoClJSearchSec));
        d.setText("TxtBlinksJSearch", dec(s.BlinksJSearch));
        d.setTick("ckCenterLstPal", -1, tick(s.CenterLstPal));
        d.setTick("ckLoopLstPal", -1, tick(s.LoopLstPal));
        d.setTick("ckBringPalTab", -1, tick(s.BringLstPal));
        d.setTick("ckDarkLstPal", -1, tick(s.DarkLstPal));
        d.setTick("ckRevLstPalCol", -1, tick(s.RevLstPalCol));
        d.setTick("ckDarkMode", -1, tick(s.DarkMode));
        d.setColour("ColDarkBack", s.DarkBackColor);
        d.setColour("ColDarkFore", s.DarkForeColor);
        const std::pair<const char*, std::int32_t> tools[] = {
            {"Colps", s.psColor}, {"Colns", s.nsColor}, {"Colar", s.arColor},   {"Coltc", s.tcColor},
            {"Collp", s.lpColor}, {"Colsq", s.sqColor}, {"Colfx", s.fxColor},   {"Colcol", s.coColor},
            {"Colta", s.taColor}, {"Colam", s.amColor}, {"Colass", s.assColor}, {"Colsp", s.spColor},
            {"Colto", s.toColor}, {"Colmo", s.moColor}};
        for (const auto& [box, colour] : tools)
            d.setColour(box, colour);
        d.setSlider("SlideShade", 112, std::nullopt, s.ShadeOffsetVal);
        d.setSlider("SlideThreshold", 112, std::nullopt, s.BrightThresh);
    });
    FillStep([&] {
        d.setText("web", c.siteUrl);
        d.setText("lblVersionVal", c.versionText);
    });
    FillStep([&] {
        d.setItems("cmbJingCols", numbers(4, 12));
        d.setItems("cmbJingRows", numbers(4, 8));
        d.selectText("cmbHotJinglesRows", dec(s.HotJinglesRows));
        d.selectIndex("cmbHotJinglesPos", s.HotJinglesPos);
        d.selectText("cmbHotJinglesHeight", dec(s.HotJinglesHeight));
        d.selectText("cmbJingRows", dec(s.JinglesRows));
        d.selectText("cmbJingCols", dec(s.JinglesCols));
        const bool recallGrid = d.text("cmbJingRows") == "6" && d.text("cmbJingCols") == "5";
        d.setEnabled("btRecallSRP", -1, !recallGrid);
    });
    FillStep([&] { d.setTab(s.ActiveSTab <= 3 ? s.ActiveSTab : 0); });
    FillStep([&] {
        d.setColour("ColPJ", s.PlayingColor);
        d.setColour("ColPJF", s.PlayingFColor);
        d.setColour("ColPJAnotherPal", s.PlayingColorAnotherPal);
        d.setColour("ColJRemLev", s.JRemLevCol);
        d.setColour("ColJRemLevBg", s.JRemLevColBg);
        d.setColour("ColJRemLevBgPl", s.JRemLevColBgPl);
        d.setTick("ckJRemLevTrBg", -1, tick(s.JRemLevTrBg));
        d.setText("TxtJLblSz", dec(s.JLabelFontSize));
        // Stored values other than 0 and 1 show as ticked.
        d.setTick("ckJFontAutoSize", -1, s.JLabelAutoSize != 0 ? 1 : 0);
        d.setTick("ckJFontBold", -1, s.JLabelFontBold != 0 ? 1 : 0);
        d.setTick("ckJFontItalic", -1, s.JLabelFontItalic != 0 ? 1 : 0);
        d.setColour("ColFt", colourOf(s.JLabelFontColor));
        d.setColour("ColFtCB", colourOf(s.JLabelFontColorCB));
        d.setTick("ckJDispDuration", -1, s.JDispDuration != 0 ? 1 : 0);
        d.setText("TxtJLblSep", s.JLabelSeparator);
        d.setTick("ckVUgradient", -1, tick(s.VUGradient));
        d.setTick("ckVUsolid", -1, tick(s.VUSolid));
        d.setTick("ckVUpeak", -1, tick(s.VUPeak));
        d.setTick("ckVUresidual", -1, tick(s.VUpersist));
        d.setTick("ckJU2Sp", -1, tick(s.JU2Sp));
        d.setTick("ckInhibSpBar", -1, tick(s.InhibSpBar));
        d.setText("TxtVUPeakDelay", s.VUPeakDelay.toText());
        d.setText("TxtVUMid", s.VUMid.toText());
        d.setText("TxtVUHi", s.VUHi.toText());
        d.setColour("picLowlvl", colourOf(s.VULowCol));
        d.setColour("picMidlvl", colourOf(s.VUMidCol));
        d.setColour("picHilvl", colourOf(s.VUHiCol));
        d.setColour("picVUBackground", colourOf(s.VUBackCol));
    });
    FillStep([&] {
        d.setTick("ckCheckUpdate", -1, tick(s.CheckUpdate));
        d.setText("txtSuppUser", s.SupportUsername);
        d.setSecret("txtSuppPwd", s.SupportPassword);
        std::string caption = d.text("lblBassVer");
        for (std::size_t at = caption.find("bassver"); at != std::string::npos;
             at = caption.find("bassver", at))
            caption.replace(at, 7, c.audioLibraryVersion), at += c.audioLibraryVersion.size();
        d.setText("lblBassVer", caption);
    });
    FillStep([&] { d.placeInterfacePanel(); });
    FillStep([&] {
        for (const char* list :
             {"cmbLang", "cmbJLblFrmt", "cmbJLblFont", "cmbJRemLevPos", "cmbJingRows", "cmbJingCols",
              "cmbHotJinglesRows", "cmbHotJinglesPos", "cmbHotJinglesHeight"})
            d.lockList(list);
    });
    return r;
}

} // namespace sr::mainwindow

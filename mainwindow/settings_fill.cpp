/*
 * Writes the stored settings into the settings dialog, one FillStep per group, through the
 * SettingsDialogControls interface. Order matters within a step, where a list gets its items
 * before one is selected, and at the end, where lists are locked. Data also flows back:
 * AutoMixTime and ProcPriority may be corrected in the settings, the process priority is set
 * through the system interface, and the result returns the announcer's file size, the mix limit
 * and the button gap. The two preset lists can also be refreshed on their own while the dialog is
 * open.
 */
#include "mainwindow/settings_fill.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/program_folder.h"
#include "core/vb_strings.h"
#include "mainwindow/captions.h"
#include "mainwindow/forms_load.h"
#include "mainwindow/main_values.h"
#include "platform/ini/profile.h"

namespace sr::mainwindow {
namespace {

// Only a stored 1 ticks a box; 0, 2 or -1 all show unticked.
int tick(int v) {
    return v == 1 ? 1 : 0;
}

// The items from numbers() and the values looked up among them are both written here, so
// selectText's exact comparison finds them.
std::string dec(long long v) {
    return std::to_string(v);
}

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(dec(i));
    return out;
}

// Rounds to the nearest whole number, so 254.6 becomes 255; infinity and not-a-number, which
// cannot be rounded, become 0.
std::int32_t colourOf(const config::SettingVariant& v) {
    const double n = v.toNumber();
    return std::isfinite(n) ? std::int32_t(std::llround(n)) : 0;
}

void presetsRefresh(SettingsDialogControls& d, const char* file, ui::ComboBox* list, ui::lvButtons_H* add,
                    ui::lvButtons_H* del, const char* site) {
    Trap(site, [&] {
        // The list is emptied and the buttons disabled before the file is read, so if reading
        // throws, no old name stays on offer.
        d.setItems(list, {});
        d.setEnabled(add, false);
        d.setEnabled(del, false);
        d.setItems(list, SortedPresetNames(ini::GetPrivateProfileSectionNames(InProgramFolder(file))));
    });
}

} // namespace

// Gives a priority class its place in cmbProcPrio, whose items come in the order of priorityNames.
// A class without a place gives -1, which KnownPriorityClass uses as its test.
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

// 0 stays 0 because the fill takes it to mean that the priority is left alone; a number
// PriorityItem does not know, such as 7, becomes 32.
std::int32_t KnownPriorityClass(std::int32_t c) {
    return c == 0 || PriorityItem(c) >= 0 ? c : 32;
}

// Takes the names by value, so the caller's list keeps its order. Case is ignored: alpha, Beta,
// gamma, where a plain comparison would put Beta first. Names that differ only in case come in no
// fixed order.
std::vector<std::string> SortedPresetNames(std::vector<std::string> sections) {
    std::sort(sections.begin(), sections.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // The cast matters for bytes above 127: tolower has no defined result for a negative
            // char.
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    return sections;
}

void DISPpresetsRefresh(SettingsDialogControls& d) {
    const SettingsControls& t = d.table();
    presetsRefresh(d, "DISPpresets.ini", t.cmbDISPpreset, t.btAddDISPpreset, t.btDelDISPpreset,
                   "DISPpresetsRefresh (mainwindow/settings_fill.cpp)");
}

void VUpresetsRefresh(SettingsDialogControls& d) {
    const SettingsControls& t = d.table();
    presetsRefresh(d, "VUpresets.ini", t.cmbVUpreset, t.btAddVUpreset, t.btDelVUpreset,
                   "VUpresetsRefresh (mainwindow/settings_fill.cpp)");
}

// Can return null, which OpenDialogPresetsRefresh takes as nothing to refresh.
SettingsDialogControls* SettingsDialogNow(const MainValues& values) {
    return Installed(values.dialog).controls();
}

void OpenDialogPresetsRefresh(const MainValues& values) {
    if (SettingsDialogControls* dialog = SettingsDialogNow(values)) {
        DISPpresetsRefresh(*dialog);
        VUpresetsRefresh(*dialog);
    }
}

SettingsFillResult FillSettingsDialog(SettingsDialogControls& d, config::Settings& s,
                                      const SettingsFillContext& c, SettingsFillSystem& system,
                                      double previousTAFileSize) {
    const SettingsControls& t = d.table();
    SettingsFillResult r;
    // Stays in force if the announcer's file is found but fileSize gives no value.
    r.TAFileSize = previousTAFileSize;
    FillStep([&] { d.sizeWindow(); });

    // Display.
    FillStep([&] {
        d.selectText(t.cmbDate, s.DateFormat);
        d.selectText(t.cmbTime, s.TimeFormat);
        d.setColour(t.picDispBackground, s.DispBackCol);
        d.setColour(t.DTColsel, s.DateTimeColor);
        d.setColour(t.CDColSel, s.CountDownColor);
        d.setText(t.TxtWarTim, dec(s.RemainWarn));
        d.setTick(t.ckWarnAll, tick(s.WarnAllJ));
        d.setSlider(t.SlideWarningBlink, 112, std::nullopt, s.BlinkWarn);
        d.setColour(t.ColSel, s.RemainColor);
        d.setTick(t.ckDispCSec, tick(s.DispCSec));
        d.setSlider(t.SlideDispspeed, 112, std::nullopt, s.Dispspeed);
        d.setTick(t.ckDisPalName, tick(s.DisPalName));
        d.setTick(t.ckLockDisPalName, tick(s.LockDisPalName));
        d.setColour(t.ColPal, s.PalColor);
        d.selectIndex(t.cmbBlinkTarget, s.BlinkTarget);
    });
    FillStep([&] { DISPpresetsRefresh(d); });

    // MIDI.
    FillStep([&] {
        d.setTick(t.ckMIDIEnable[0], tick(s.MIDIEnabled));
        d.setTick(t.ckMIDIEnable[1], tick(s.MIDIAutoHide));
        d.setTick(t.ckMIDIEnable[2], tick(s.MIDIOutFixedEnabled));
        d.setItems(t.cmbMIDIOutFixedChan, numbers(1, 16));
        // Channel numbers start at 1 and items at 0: 10 selects item 9. A stored 0 shows as 1 and
        // 20 as 16, while the setting itself stays as it was.
        d.selectIndex(t.cmbMIDIOutFixedChan, std::clamp<int>(s.MIDIOutFixedChan, 1, 16) - 1);
        d.setText(t.txtMIDIOutVel, dec(s.MIDIOutFixedVel));
    });

    // Audio.
    FillStep([&] {
        d.setSlider(t.SlideVol, 110, std::nullopt, s.DeviceVolume[0]);
        d.setText(t.txtVol, dec(s.DeviceVolume[0]) + " %");
    });
    FillStep([&] {
        // An empty path skips btCaption. If the announcer still counts as found, the empty caption
        // then leaves the button's text as it is.
        std::string caption = s.TimeAnnouncer.empty() ? std::string() : audio::btCaption(s, s.TimeAnnouncer);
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
        // The limit is written back to the settings, so the field, the slider and later readers
        // agree: 8000 becomes 5000 in all of them.
        if (s.AutoMixTime > r.AutoMixTimeMax)
            s.AutoMixTime = r.AutoMixTimeMax;
        d.setText(t.TxtAmix, dec(s.AutoMixTime));
        d.setTick(t.ckLogFadeOut, tick(s.LogFadeOut));
        d.setSlider(t.SlideAmix, 102, r.AutoMixTimeMax, s.AutoMixTime);
        d.setText(t.lblSampleDir, s.SampleDir);
        d.setTick(t.ckImportFiles, tick(s.ImportFiles));
        d.setEnabled(t.txtImportFolderName, s.ImportFiles == 1);
        d.setText(t.txtImportFolderName, s.ImportFolderName);
        d.setTick(t.ckOpenReloc, tick(s.OpenReloc));
        d.setTick(t.ckAutoSave, tick(s.AutoSave));
    });
    FillStep([&] {
        d.setItems(t.cmbProcPrio, Split(c.priorityNames, ","));
        // 0 ends this step with the names listed but none selected, and the process priority
        // untouched.
        if (s.ProcPriority == 0)
            return;
        s.ProcPriority = KnownPriorityClass(s.ProcPriority);
        system.setProcessPriority(s.ProcPriority);
        d.selectIndex(t.cmbProcPrio, PriorityItem(s.ProcPriority));
    });
    FillStep([&] { d.setTick(t.CkErrLog, s.ErrorLog.toNumber() == 1 ? 1 : 0); });

    // Interface: the language list, the general options, the colours.
    FillStep([&] {
        d.setItems(t.cmbLang, SortedPresetNames(c.languages));
        // The search runs on the unsorted names while the list shows them sorted, so the position
        // found only tells that the language exists; selectText then finds its item.
        const auto at = std::find(c.languages.begin(), c.languages.end(), s.Language);
        if (at == c.languages.end())
            d.selectIndex(t.cmbLang, -1);
        else
            d.selectText(t.cmbLang, s.Language);
    });
    FillStep([&] {
        d.setTick(t.ckFullScreen, tick(s.FullScreen));
        d.setEnabled(t.ckClockEnabled[0], s.MinimalView == 1);
        // The date depends on the clock: with MinimalView 1 and ClockEnabled 0, the first box can
        // be used and the second cannot.
        d.setEnabled(t.ckClockEnabled[1], s.MinimalView == 1 && s.ClockEnabled == 1);
        d.setTick(t.ckJoinedJButtons, tick(s.JoinedJButtons));
        r.ButtonGap = s.JoinedJButtons == 1 ? 0 : 120;
        d.setTick(t.ckOnTop, tick(s.AlwaysOnTop));
        d.setTick(t.ckConfirmExit, tick(s.ConfirmExit));
        d.setTick(t.ckShutdownOnQuit, tick(s.ShutdownOnQuit));
        d.setTick(t.ckHoldExitToShutDown, tick(s.HoldExitToShutDown));
        d.setTick(t.ckClockEnabled[0], tick(s.ClockEnabled));
        d.setTick(t.ckClockEnabled[1], tick(s.DateEnabled));
        d.setTick(t.ckDisplayJingleSearch, tick(s.DisplayJingleSearch));
        d.setTick(t.ckResultsInSearch, tick(s.ResultsInSearch));
        d.setText(t.TxtAutoClJSearch, dec(s.AutoClJSearchSec));
        d.setText(t.TxtBlinksJSearch, dec(s.BlinksJSearch));
        d.setTick(t.ckCenterLstPal, tick(s.CenterLstPal));
        d.setTick(t.ckLoopLstPal, tick(s.LoopLstPal));
        d.setTick(t.ckBringPalTab, tick(s.BringLstPal));
        d.setTick(t.ckDarkLstPal, tick(s.DarkLstPal));
        d.setTick(t.ckRevLstPalCol, tick(s.RevLstPalCol));
        d.setTick(t.ckDarkMode, tick(s.DarkMode));
        d.setColour(t.ColDarkBack, s.DarkBackColor);
        d.setColour(t.ColDarkFore, s.DarkForeColor);
        d.setColour(t.ColForeCB, s.DarkMode == 1 ? s.ColForeCBDM : s.ColForeCB);
        // The order must match ButtonColourBoxes. Two swapped entries still compile and put each
        // colour in the other's box.
        const std::array<std::int32_t, kButtonColourBoxes> tools = {
            s.psColor, s.nsColor, s.arColor, s.tcColor,  s.lpColor, s.sqColor, s.fxColor,
            s.coColor, s.taColor, s.amColor, s.assColor, s.spColor, s.toColor, s.moColor};
        for (std::size_t i = 0; i < tools.size(); ++i)
            d.setColour(t.ButtonColourBoxes.at(i), tools.at(i));
        d.setSlider(t.SlideShade, 112, std::nullopt, s.ShadeOffsetVal);
        d.setSlider(t.SlideThreshold, 112, std::nullopt, s.BrightThresh);
    });
    FillStep([&] {
        d.setText(t.Support.web, c.siteUrl);
        d.setText(t.Support.lblVersionVal, c.versionText);
    });
    FillStep([&] {
        // These lists get their items before the selections below, because selectText finds only
        // what is listed. A stored 9 rows is outside 4 to 8, so nothing is selected for it.
        d.setItems(t.cmbJingCols, numbers(4, 12));
        d.setItems(t.cmbJingRows, numbers(4, 8));
        d.selectText(t.cmbHotJinglesRows, dec(s.HotJinglesRows));
        d.selectIndex(t.cmbHotJinglesPos, s.HotJinglesPos);
        d.selectText(t.cmbHotJinglesHeight, dec(s.HotJinglesHeight));
        d.selectText(t.cmbJingRows, dec(s.JinglesRows));
        d.selectText(t.cmbJingCols, dec(s.JinglesCols));
        d.selectIndex(t.cmbJLblFrmt, s.JLabelFormat);
        d.selectIndex(t.cmbJNumbPos, s.JNumbPos);
        d.selectIndex(t.cmbJRemLevPos, s.JRemLevPos);
        d.selectIndex(t.cmbJRemLevThickness, s.JRemLevThickness);
        // Reads the lists back instead of the settings, so the button follows what the dialog
        // shows; a stored value that matched no item does not count.
        const bool recallGrid = d.text(t.cmbJingRows) == "6" && d.text(t.cmbJingCols) == "5";
        d.setEnabled(t.btRecallSRP, !recallGrid);
    });
    // A number above 3 falls back to tab 0; a negative one is passed on, and
    // FormSettingsControls::setTab ignores it.
    FillStep([&] { d.setTab(s.ActiveSTab <= 3 ? s.ActiveSTab : 0); });
    FillStep([&] {
        d.setColour(t.ColPJ, s.PlayingColor);
        d.setColour(t.ColPJF, s.PlayingFColor);
        d.setColour(t.ColPJAnotherPal, s.PlayingColorAnotherPal);
        d.setColour(t.ColJRemLev, s.JRemLevCol);
        d.setColour(t.ColJRemLevBg, s.JRemLevColBg);
        d.setColour(t.ColJRemLevBgPl, s.JRemLevColBgPl);
        d.setTick(t.ckJRemLevTrBg, tick(s.JRemLevTrBg));
        d.setText(t.TxtJLblSz, dec(s.JLabelFontSize));
        // The loader leaves these unlimited; a stored value other than 1 shows unticked.
        d.setTick(t.ckJFontAutoSize, tick(s.JLabelAutoSize));
        d.setTick(t.ckJFontBold, tick(s.JLabelFontBold));
        d.setTick(t.ckJFontItalic, tick(s.JLabelFontItalic));
        d.setColour(t.ColFt, colourOf(s.JLabelFontColor));
        d.setColour(t.ColFtCB, colourOf(s.JLabelFontColorCB));
        d.setTick(t.ckJDispDuration, tick(s.JDispDuration));
        d.setText(t.TxtJLblSep, s.JLabelSeparator);
        d.setTick(t.ckVUgradient, tick(s.VUGradient));
        d.setTick(t.ckVUsolid, tick(s.VUSolid));
        d.setTick(t.ckVUpeak, tick(s.VUPeak));
        d.setTick(t.ckVUresidual, tick(s.VUpersist));
        d.setTick(t.ckJU2Sp, tick(s.JU2Sp));
        d.setTick(t.ckInhibSpBar, tick(s.InhibSpBar));
        d.setText(t.TxtVUPeakDelay, s.VUPeakDelay.toText());
        d.setText(t.TxtVUMid, s.VUMid.toText());
        d.setText(t.TxtVUHi, s.VUHi.toText());
        d.setColour(t.picLowlvl, colourOf(s.VULowCol));
        d.setColour(t.picMidlvl, colourOf(s.VUMidCol));
        d.setColour(t.picHilvl, colourOf(s.VUHiCol));
        d.setColour(t.picVUBackground, colourOf(s.VUBackCol));
    });
    FillStep([&] {
        d.setTick(t.Support.ckCheckUpdate, tick(s.CheckUpdate));
        d.setText(t.Support.txtSuppUser, s.SupportUsername);
        d.setSecret(t.Support.txtSuppPwd, s.SupportPassword);
        std::string caption = d.text(t.Support.lblBassVer);
        // Each search resumes after the inserted text, so a version that itself contained the word
        // would not loop for ever. In "lib bassver" the word is at 4; with "2.4" put in, the next
        // search starts at 7.
        for (std::size_t at = caption.find("bassver"); at != std::string::npos;
             at = caption.find("bassver", at))
            caption.replace(at, 7, c.audioLibraryVersion), at += c.audioLibraryVersion.size();
        d.setText(t.Support.lblBassVer, caption);
    });
    FillStep([&] { d.placeInterfacePanel(); });
    // Locking comes after the steps that give these lists their items and selections.
    FillStep([&] {
        for (ui::ComboBox* list :
             {t.cmbLang, t.cmbJLblFrmt, t.cmbJLblFont, t.cmbJRemLevPos, t.cmbJingRows, t.cmbJingCols,
              t.cmbHotJinglesRows, t.cmbHotJinglesPos, t.cmbHotJinglesHeight})
            d.lockList(list);
    });
    return r;
}

} // namespace sr::mainwindow

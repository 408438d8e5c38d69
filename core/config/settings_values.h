#pragma once
// The settings values: one program-wide value per key of section "Settings" of sr.ini, named after
// its key, plus the values the load derives from them. UI thread only: the load, the settings dialog
// and the exit save run there; nothing else touches them.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/config/setting_variant.h"

namespace sr::config {

// What the last load read (LoadSRini, core/config/settings_load.h), kept for the exit save.
struct UnreadableValue {
    std::string name, text, defaultText;
};
struct SettingsLoadRecord {
    bool complete = true;
    std::set<std::string> read;                        // folded names
    std::map<std::string, UnreadableValue> unreadable; // by folded name
    std::pair<int, std::string> firstError;            // number and description of the first refusal
};

struct Settings {
    // Main window, display, palette list.
    int16_t WinState = 0;
    int32_t WinWidth = 0, WinHeight = 0, PosTop = 0, PosLeft = 0;
    int32_t ProcPriority = 0;
    uint8_t BringLstPal = 0, ActiveTab = 0;
    std::string TimeFormat, DateFormat;
    uint8_t WarnAllJ = 0, DispCSec = 0;
    int16_t BlinkWarn = 0, BlinkTarget = 0, Dispspeed = 0, RemainWarn = 0;
    uint8_t DarkLstPal = 0, RevLstPalCol = 0, LockDisPalName = 0, DisPalName = 0;
    uint8_t DisplayJingleSearch = 0, ResultsInSearch = 0, AutoClJSearchSec = 0, BlinksJSearch = 0;
    uint8_t CenterLstPal = 0, LoopLstPal = 0, ActiveSTab = 0, ActiveFXTab = 0;
    uint8_t AlwaysOnTop = 0, FullScreen = 0, WindowMode = 0, DarkMode = 0;
    uint8_t ConfirmExit = 0, ShutdownOnQuit = 0, HoldExitToShutDown = 0, MinimalView = 0, MinimalTop = 0;
    uint8_t ClockEnabled = 0, DateEnabled = 0;
    int32_t MVHideElmts = 0;
    std::string MVElmtsOrder;

    // Jingle grid and button labels.
    uint8_t JoinedJButtons = 0, JinglesRows = 0, JinglesCols = 0;
    uint8_t HotJinglesRows = 0, HotJinglesPos = 0;
    int16_t HotJinglesHeight = 0, JLabelFormat = 0;
    std::string JLabelFont;
    uint8_t JLabelFontSize = 0, JLabelAutoSize = 0, JNumbPos = 0, JDispDuration = 0;
    std::string JDispDurationEncap;
    uint8_t JLabelFontBold = 0, JLabelFontItalic = 0;
    std::string JLabelSeparator; // without the surrounding "[" and "]" of the file
    int16_t JRemLevPos = 0;
    uint8_t JRemLevTrBg = 0, JRemLevThickness = 0, JU2Sp = 0, InhibSpBar = 0;

    // Audio, devices, mixing, live source, time announce.
    uint8_t Touch = 0, Autorepeat = 0;
    int16_t TempoMax = 0, EQVMax = 0;
    std::string EQBands;
    SettingVariant VolLive, CoefVolLive;
    std::string StreamPoint;
    uint8_t NoAutomixLive = 0, LiveAutoDuck = 0;
    double FadeInAdvance = 0;
    int16_t FadeInSpeed = 0, FadeOutSpeed = 0;
    uint8_t AutoMix = 0;
    int16_t AutoMixTime = 0;
    uint8_t LogFadeOut = 0;
    std::string TimeAnnouncer;
    int16_t TimeAnnMin = 0, TimeAnnSec = 0, TimeAnnDel = 0;
    uint8_t DeviceSingle = 0;
    int32_t MixerFreq = 0;
    uint8_t DeviceVolume[2] = {0, 0}; // "Volume", "VolumeAux"
    std::string SavDevBy;
    int16_t Device = 0, DeviceAux = 0, DeviceIn = 0;
    std::string DeviceName, DeviceAuxName, DeviceInName;
    uint8_t InputEnabled = 0;
    uint8_t InputVolume[2] = {0, 0}; // "VolumeInMain", "VolumeInAux"
    uint8_t VolInLink = 0;
    int16_t AttnVol = 0, InTOThresh = 0, InTORelease = 0;
    uint8_t AutoDuckMode = 0, AutoDuckThreshold = 0;

    // Colours and level meters (colours: 0x00BBGGRR).
    int32_t DateTimeColor = 0, CountDownColor = 0, DispBackCol = 0, RemainColor = 0;
    int32_t DarkBackColor = 0, DarkForeColor = 0, ColForeCB = 0, ColForeCBDM = 0, PalColor = 0;
    int32_t PlayingColor = 0, PlayingFColor = 0, PlayingColorAnotherPal = 0;
    int32_t JRemLevCol = 0, JRemLevColBg = 0, JRemLevColBgPl = 0;
    SettingVariant JLabelFontColor, JLabelFontColorCB;
    int16_t ShadeOffsetVal = 0;
    int32_t lpColor = 0, sqColor = 0, fxColor = 0, coColor = 0, arColor = 0, tcColor = 0, psColor = 0;
    int32_t nsColor = 0, taColor = 0, amColor = 0, assColor = 0, spColor = 0, toColor = 0, moColor = 0;
    int16_t BrightThresh = 0;
    std::string VUPos;
    uint8_t VUGradient = 0, VUSolid = 0, VUPeak = 0;
    SettingVariant VUPeakDelay, VUMid, VUHi, VULowCol, VUMidCol, VUHiCol, VUBackCol;
    uint8_t VUspeed = 0, VUpersist = 0, VUchan = 0;

    // MIDI, language, folders, updates.
    std::string PaletteIndex, SampleDir, LastcmDlgDir, ImportFolderName;
    uint8_t OpenReloc = 0, AutoSave = 0, ImportFiles = 0;
    uint8_t MIDIEnabled = 0, MIDIAutoHide = 0, MIDIOutFixedEnabled = 0;
    std::string MIDIDevice, MIDIOutFixedDevice;
    int16_t MIDIOutFixedChan = 0, MIDIOutFixedVel = 0;
    std::string Language;
    uint8_t CheckUpdate = 0;
    int16_t UpdateChannel = 0;
    std::string IgnoredUpdate, PRAfterDate;

    // Read by Main rather than by the load.
    int16_t Monitor = 0;
    SettingVariant ErrorLog;

    // Support account (account.ini), in the clear in memory only.
    std::string SupportUsername, SupportPassword;

    // Derived by the load.
    std::vector<std::string> EQBandFreqs;
    int32_t FadeAttrib = 2;
    std::string StreamChoice;
    uint8_t DeviceSingleActive = 0;
    int32_t MixerFreqActive = 0;
    std::string MIDIOutFixedChanHex, MIDIOutFixedVelHex;
    int32_t amColorInv = 0;
    int32_t assColorShaded = 0, lpColorShaded = 0, sqColorShaded = 0, fxColorShaded = 0, coColorShaded = 0;
    int32_t arColorShaded = 0, tcColorShaded = 0, psColorShaded = 0, nsColorShaded = 0, taColorShaded = 0;
    int32_t amColorShaded = 0, amColorInvShaded = 0, spColorShaded = 0, toColorShaded = 0, moColorShaded = 0;
    int16_t HotJinglesGap = 0;
    uint8_t MaxJID = 0, TotalJButtons = 0;
    std::string DurationPrefix, DurationSuffix;
    int32_t LevelFlags = 0;

    // Which of these values the last load took from the file.
    SettingsLoadRecord loaded;
};

} // namespace sr::config

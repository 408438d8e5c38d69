/*
 * Holds the settings keys as constant rows, so that code such as applyDefaults can walk the table
 * instead of naming each key. A row joins the key's name in the file with its kind, default text,
 * optional bounds and save rule, and where a value is kept in memory, with a small function that
 * takes a Settings and returns a typed pointer to it. settingsKeys hands out the rows in order and
 * findKey looks one up by name. A row describes a value but does not hold it, so the same table
 * serves more than one Settings object.
 */
#include "core/config/key_table.h"

#include <QString>

namespace sr::config {
namespace {

// Fillers for rows without limits. clampKey does not look at them because hasBounds is false in
// such rows, so a key that gains real limits must go through KB, which sets the flag as well as
// the two numbers.
constexpr double kNoLo = 0, kNoHi = 0;

// A lambda without captures converts to the plain function pointer that KeyDef stores, so no row
// points into one particular Settings object. The member's type picks the FieldRef alternative,
// but the kind in the row is written separately and must agree with it: storeKeyText converts by
// the kind and then casts to the member's type. With I32 on a uint8_t member, "300" would pass the
// conversion and reach a double-to-uint8_t cast whose result C++ leaves undefined.
#define F(member) [](Settings& s) -> FieldRef { return &s.member; }
// Common-rule keys: name, kind, default, save rule.
#define K(name, kind, def, save)                                                                             \
    KeyDef {                                                                                                 \
#name, KeyKind::kind, def, false, kNoLo, kNoHi, F(name), SaveRule::save                              \
    }
// Keys with bounds applied in memory.
#define KB(name, kind, def, lo, hi, save)                                                                    \
    KeyDef {                                                                                                 \
#name, KeyKind::kind, def, true, lo, hi, F(name), SaveRule::save                                     \
    }
// Keys whose value lives under another name.
#define KF(name, kind, def, member, save)                                                                    \
    KeyDef {                                                                                                 \
#name, KeyKind::kind, def, false, kNoLo, kNoHi, F(member), SaveRule::save                            \
    }
// Keys that the load removes; nothing is kept.
#define KR(name)                                                                                             \
    KeyDef {                                                                                                 \
#name, KeyKind::Text, nullptr, false, kNoLo, kNoHi, nullptr, SaveRule::NotSaved                      \
    }

// A null default makes applyDefaults skip the row: SampleDir and MixerFreq get their values after
// its loop, while MIDIDevice keeps what it held. A null field, as in the KR rows, "Sealed" and
// "VuRMS", means that storeKeyText and clampKey do nothing. Volume and VolumeAux have no member of
// their own name; they lead to elements 0 and 1 of DeviceVolume. Bounds pull a value to the nearer
// end, so JinglesRows "12" becomes 8 and TempoMax "2" becomes 5. Keep each bounded default inside
// its range, or clampKey will replace it.
const KeyDef kKeys[] = {
    K(WinState, I16, "2", Special),
    K(WinWidth, I32, "12000", Special),
    K(WinHeight, I32, "8565", Special),
    K(PosTop, I32, "0", Special),
    K(PosLeft, I32, "0", Special),
    K(Touch, U8, "0", NotSaved),
    KR(EasterEgg),
    K(Autorepeat, U8, "0", NotSaved),
    K(PaletteIndex, Text, kDefaultPaletteName, Text),
    K(ProcPriority, I32, "32", Numeric),
    K(BringLstPal, U8, "1", Numeric),
    K(ActiveTab, U8, "0", Numeric),
    K(SampleDir, Text, nullptr, Text),
    K(LastcmDlgDir, Text, nullptr, Special),
    K(ImportFolderName, Text, "Import", Special),
    KR(CueRepeater),
    KB(TempoMax, I16, "30", 5, 32767, NotSaved),
    K(EQVMax, I16, "10", NotSaved),
    K(EQBands, Text, "60,150,400,1000,2400,6000,15000", NotSaved),
    K(VolLive, Raw, "0", ByValue),
    KB(CoefVolLive, Raw, "1", 1, 8, ByValue),
    K(StreamPoint, Text, kDefaultStreamAddress, Text),
    K(NoAutomixLive, U8, "0", Numeric),
    K(LiveAutoDuck, U8, "0", Numeric),
    K(FadeInAdvance, Dbl, "500", Numeric),
    K(FadeInSpeed, I16, "1500", Numeric),
    K(FadeOutSpeed, I16, "500", Numeric),
    K(AutoMix, U8, "0", Numeric),
    K(AutoMixTime, I16, "1500", Numeric),
    K(LogFadeOut, U8, "0", Numeric),
    K(TimeFormat, Text, "HH:mm:ss", Text),
    K(DateFormat, Text, "ddd dd mmmm yyyy", Text),
    K(DateTimeColor, I32, "33023", TextOfNumber),
    K(CountDownColor, I32, "16777088", TextOfNumber),
    K(DispBackCol, I32, "0", TextOfNumber),
    K(WarnAllJ, U8, "0", Numeric),
    K(DispCSec, U8, "0", Numeric),
    K(BlinkWarn, I16, "0", Numeric),
    K(BlinkTarget, I16, "2", Numeric),
    K(Dispspeed, I16, "70", Numeric),
    K(RemainWarn, I16, "3", Numeric),
    K(RemainColor, I32, "33023", TextOfNumber),
    K(DarkBackColor, I32, "2105376", Numeric),
    K(DarkForeColor, I32, "16777215", Numeric),
    K(ColForeCB, I32, "16777215", Numeric),
    K(ColForeCBDM, I32, "0", Numeric),
    K(PalColor, I32, "16777088", TextOfNumber),
    K(PlayingColor, I32, "12648384", Numeric),
    K(PlayingFColor, I32, "0", Numeric),
    K(PlayingColorAnotherPal, I32, "16777215", Numeric),
    K(DarkLstPal, U8, "0", Numeric),
    K(RevLstPalCol, U8, "0", Numeric),
    K(LockDisPalName, U8, "0", Numeric),
    K(DisPalName, U8, "1", Numeric),
    K(DisplayJingleSearch, U8, "1", Numeric),
    K(ResultsInSearch, U8, "1", Numeric),
    K(AutoClJSearchSec, U8, "0", Numeric),
    K(BlinksJSearch, U8, "5", Numeric),
    K(CenterLstPal, U8, "1", Numeric),
    K(LoopLstPal, U8, "1", Numeric),
    K(TimeAnnouncer, Text, "Time_Announce.wav", Special),
    K(TimeAnnMin, I16, "59", Numeric),
    K(TimeAnnSec, I16, "55", Numeric),
    K(TimeAnnDel, I16, "4", Numeric),
    K(DeviceSingle, U8, nullptr, Special),
    K(MixerFreq, I32, nullptr, Special),
    KF(Volume, U8, "100", DeviceVolume[0], Numeric),
    KF(VolumeAux, U8, "100", DeviceVolume[1], Numeric),
    K(SavDevBy, Text, "ID", Text),
    K(Device, I16, "1", Special),
    K(DeviceAux, I16, "0", Special),
    K(DeviceIn, I16, "0", Special),
    K(DeviceName, Text, nullptr, Special),
    K(DeviceAuxName, Text, nullptr, Special),
    K(DeviceInName, Text, nullptr, Special),
    K(InputEnabled, U8, "0", Numeric),
    KF(VolumeInMain, U8, "100", InputVolume[0], Numeric),
    KF(VolumeInAux, U8, "100", InputVolume[1], Numeric),
    K(VolInLink, U8, "1", Numeric),
    K(AttnVol, I16, "15", Numeric),
    K(InTOThresh, I16, "15", Numeric),
    K(InTORelease, I16, "500", Numeric),
    K(AutoDuckMode, U8, "0", Numeric),
    K(AutoDuckThreshold, U8, "15", Numeric),
    K(MIDIEnabled, U8, "1", Numeric),
    K(MIDIAutoHide, U8, "1", Numeric),
    K(MIDIOutFixedEnabled, U8, "0", Numeric),
    K(MIDIDevice, Text, nullptr, Text),
    K(MIDIOutFixedDevice, Text, nullptr, Text),
    K(MIDIOutFixedChan, I16, "1", Numeric),
    K(MIDIOutFixedVel, I16, "127", Numeric),
    K(OpenReloc, U8, "1", Numeric),
    K(AutoSave, U8, "0", Numeric),
    K(ImportFiles, U8, "1", Numeric),
    KeyDef{"Sealed", KeyKind::Text, "0", false, kNoLo, kNoHi, nullptr, SaveRule::NotSaved},
    K(Language, Text, "English", Text),
    K(ActiveSTab, U8, "0", Numeric),
    K(ActiveFXTab, U8, "0", NotSaved),
    K(AlwaysOnTop, U8, "0", Numeric),
    K(FullScreen, U8, "0", Numeric),
    K(WindowMode, U8, "0", NotSaved),
    K(ShadeOffsetVal, I16, "0", Numeric),
    K(lpColor, I32, "8438015", Numeric),
    K(sqColor, I32, "12254976", Numeric),
    K(fxColor, I32, "16777088", Numeric),
    K(coColor, I32, "8945919", Numeric),
    K(arColor, I32, "8454143", Numeric),
    K(tcColor, I32, "8454016", Numeric),
    K(psColor, I32, "8421631", Numeric),
    K(nsColor, I32, "16764057", Numeric),
    K(taColor, I32, "16761024", Numeric),
    K(amColor, I32, "16776960", Numeric),
    K(assColor, I32, "16761087", Numeric),
    K(spColor, I32, "16777152", Numeric),
    K(toColor, I32, "1085951", Numeric),
    K(moColor, I32, "5046092", Numeric),
    K(BrightThresh, I16, "90", Numeric),
    K(DarkMode, U8, "0", Numeric),
    KR(BottomMargin),
    KR(RightMargin),
    K(ConfirmExit, U8, "1", Numeric),
    K(ShutdownOnQuit, U8, "0", Numeric),
    K(HoldExitToShutDown, U8, "0", Numeric),
    K(MinimalView, U8, "0", Numeric),
    K(MinimalTop, U8, "0", Numeric),
    K(JoinedJButtons, U8, "0", Numeric),
    K(ClockEnabled, U8, "1", Numeric),
    K(DateEnabled, U8, "1", Numeric),
    K(MVHideElmts, I32, "0", Numeric),
    K(MVElmtsOrder, Text, "1,2,4,8,16,32,64,128", Text),
    KB(JinglesRows, U8, "6", 4, 8, Numeric),
    KB(JinglesCols, U8, "5", 4, 12, Numeric),
    KB(HotJinglesRows, U8, "2", 1, 2, Numeric),
    KB(HotJinglesPos, U8, "2", 0, 2, Numeric),
    KB(HotJinglesHeight, I16, "2", 1, 10, Numeric),
    K(JLabelFormat, I16, "0", Numeric), // out of 0..6 replaced by 0 (and written), not clamped
    K(JLabelFont, Text, "MS Sans Serif", Text),
    KB(JLabelFontSize, U8, "12", 1, 20, Numeric),
    K(JLabelAutoSize, U8, "1", Numeric),
    K(JNumbPos, U8, "0", Numeric),
    K(JDispDuration, U8, "1", Numeric),
    K(JDispDurationEncap, Text, "duration", NotSaved),
    K(JLabelFontBold, U8, "0", Numeric),
    K(JLabelFontItalic, U8, "0", Numeric),
    K(JLabelFontColor, Raw, "0", ByValue),
    K(JLabelFontColorCB, Raw, "0", ByValue),
    K(JLabelSeparator, Raw, "[]", Special),
    K(JRemLevPos, I16, "1", Numeric),
    K(JRemLevCol, I32, "255", Numeric),
    K(JRemLevColBg, I32, "0", Numeric),
    K(JRemLevColBgPl, I32, "0", Numeric),
    K(JRemLevTrBg, U8, "1", Numeric),
    K(JRemLevThickness, U8, "1", Numeric),
    K(JU2Sp, U8, "1", Numeric),
    K(InhibSpBar, U8, "0", Numeric),
    K(VUPos, Text, "r", Text),
    K(VUGradient, U8, "1", Numeric),
    K(VUSolid, U8, "0", Numeric),
    K(VUPeak, U8, "1", Numeric),
    K(VUPeakDelay, Raw, "100", ByValue),
    K(VUMid, Raw, "70", ByValue),
    K(VUHi, Raw, "90", ByValue),
    K(VULowCol, Raw, "65280", ByValue),
    K(VUMidCol, Raw, "65535", ByValue),
    K(VUHiCol, Raw, "255", ByValue),
    K(VUBackCol, Raw, "0", ByValue),
    KB(VUspeed, U8, "7", 1, 20, Numeric),
    K(VUpersist, U8, "1", Numeric),
    KeyDef{"VuRMS", KeyKind::Text, nullptr, false, kNoLo, kNoHi, nullptr, SaveRule::NotSaved},
    K(VUchan, U8, "0", Numeric),
    K(CheckUpdate, U8, "1", Numeric),
    K(UpdateChannel, I16, "0", Numeric),
    K(IgnoredUpdate, Text, nullptr, NotSaved),
    K(PRAfterDate, Text, nullptr, NotSaved),
};

#undef F
#undef K
#undef KB
#undef KF
#undef KR

} // namespace

// The span only views the static table: copying it copies no rows, and it stays valid, as do
// pointers to its rows, for as long as the program runs.
std::span<const KeyDef> settingsKeys() {
    return kKeys;
}

// Walks the rows from the top and returns the first match, so a second row with the same name
// would not be reached. For example, "volumeaux" finds the VolumeAux row, whose field function
// leads to DeviceVolume[1]. The result points into the static table and must not be freed. A
// removed key such as "EasterEgg" is found too, but with a null field, so a caller that wants the
// value has to test the field as well as the pointer.
const KeyDef* findKey(std::string_view name) {
    // The size is passed along because a string_view need not end in a zero byte. An empty name
    // becomes an empty string and matches no row.
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const KeyDef& k : kKeys) {
        // Qt folds case without regard to the locale, so "MIDIENABLED" matches "MIDIEnabled" even
        // under Turkish rules for the letter i. The table's names are plain ASCII, which Latin-1
        // reads unchanged. Each step builds a temporary QString, so keep the row found rather than
        // look it up again in a tight loop.
        if (wanted.compare(QString::fromLatin1(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    }
    // A name outside the table is an ordinary result, not an error; callers must test for it
    // before they use the row.
    return nullptr;
}

} // namespace sr::config

/*
 * Fills the settings values from the run's sr.ini, key by key in a fixed order, and writes
 * defaults into keys found empty. LoadSRini resets the load record, opens a write batch and runs
 * SrIniLoad's steps inside it. Plain keys follow one shared rule, while devices, language,
 * folders, grid, labels and updates add steps of their own. Derived values are computed after the
 * keys they rest on, so the order of the steps matters. The record in s.loaded collects the keys
 * read and the values refused, and the query functions answer the save from it.
 */
#include "core/config/settings_load.h"

#include "core/version.h"

#include <QFileInfo>
#include <QString>

#include "core/config/account_file.h"
#include "core/config/key_table.h"
#include "core/config/load_hooks.h"
#include "core/config/number_text.h"
#include "core/config/path_text.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/config/trap.h"
#include "core/ini_objects.h"
#include "core/path_utils.h"
#include "core/vb_strings.h"
#include "platform/error/vb_error.h"

namespace sr::config {
namespace {

// Lowers ASCII letters only and leaves other bytes alone, so "JinglesRows" becomes "jinglesrows".
// The record is searched by exact text, so whatever is stored in it or looked up has to pass
// through here first.
std::string folded(std::string key) {
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

// A name the key table doesn't hold is an error of the program, not of the file: common() calls
// this outside its try, so the throw is not noted as a refused value and leaves the load steps.
const KeyDef& keyDef(const char* name) {
    const KeyDef* k = findKey(name);
    if (!k)
        throw VbError(err::kInvalidCall, std::string("Unknown setting ") + name);
    return *k;
}

// One pass over sr.ini's settings: reads and writes the run's sr.ini and notes in `record` what it read
// and refused.
class SrIniLoad {
public:
    // Keeps references only, so the run, the record and the hooks have to outlive this object.
    SrIniLoad(RunState& run, SettingsLoadRecord& record, LoadHooks& hooks)
        : m_run(run), m_record(record), m_hooks(hooks) {}

    // Notes the key under its folded name before reading it, so a key counts as read even when its
    // text is empty or is refused later.
    std::string rd(const char* key) {
        m_record.read.insert(folded(key));
        return m_run.SRini.ReadValue(key, 0, "", "");
    }
    // Writes without touching the record; only rd() marks a key as read.
    void wr(const char* key, const std::string& value) { m_run.SRini.WriteValue(key, 0, "", "", value); }

    // The first error is taken while the map is still empty, so this test has to come before the
    // emplace. A key refused twice keeps its first entry, since emplace doesn't replace.
    void refuse(const char* name, const std::string& text, const std::string& def, const VbError& e) {
        SettingsLoadRecord& r = m_record;
        if (r.unreadable.empty())
            r.firstError = {e.number(), e.description()};
        r.unreadable.emplace(folded(name), UnreadableValue{name, text, def});
    }

    // A number read outside the common rule, refused as the common rule refuses.
    double numberOr(const char* name, KeyKind kind, double fallback) {
        const std::string text = rd(name);
        try {
            return convertToKind(text, kind);
        } catch (const VbError& e) {
            // The fallback is recorded as text, for instance "44100", because
            // SettingsKeepsUnreadable later compares the value being saved with it.
            refuse(name, text, numberText(fallback), e);
            return fallback;
        }
    }

    // The common rule: read, write the default when empty, read again, convert, bound in memory. A value
    // that cannot be converted takes the default in memory and stays in the file as the user wrote it; the
    // load goes on with the next key.
    std::string common(Settings& s, const char* name, const std::string* defaultOverride = nullptr) {
        const KeyDef& key = keyDef(name);
        // An override serves defaults known only at run time, such as the label font or today's
        // date. A key with neither an override nor a table default gets "", which means that
        // nothing is written for it.
        const std::string def =
            defaultOverride ? *defaultOverride : std::string(key.defaultText ? key.defaultText : "");
        std::string text = rd(name);
        if (text.empty()) {
            if (!def.empty())
                wr(name, def);
            // Read again so that the value stored is what the file now gives back, not the default
            // text itself.
            text = rd(name);
        }
        try {
            storeKeyText(s, key, text);
        } catch (const VbError& e) {
            refuse(name, text, def, e);
            // This second conversion is not guarded: a default that can't be converted ends the
            // load. With an empty default the field keeps what it held before.
            if (!def.empty())
                storeKeyText(s, key, def);
            // The caller gets the text that took effect, before clamping; loadLabels cuts the
            // separator out of it.
            text = def;
        }
        // Runs after a refused value as well as after a good one. The file isn't rewritten, so an
        // out-of-range number stays there until a save.
        clampKey(s, key);
        return text;
    }

    void commonAll(Settings& s, std::initializer_list<const char*> names) {
        for (const char* n : names)
            common(s, n);
    }

    // Empties a key that is no longer used; the read first avoids a write when there is nothing to
    // empty.
    void removeWhenSet(const char* name) {
        if (!rd(name).empty())
            wr(name, "");
    }

    // Devices, skipped during a settings reset.
    void loadDevices(Settings& s) {
        common(s, "SavDevBy");
        // Any value other than "Name" selects devices by number. Only the chosen set of three keys
        // is loaded and the other set is emptied in the file, so the two can't disagree at the
        // next start.
        if (s.SavDevBy != "Name") {
            const std::string dev = rd("Device");
            // Both an empty key and "0" become "1" in the file, before numberOr reads the key
            // again.
            if (dev.empty() || dev == "0")
                wr("Device", "1");
            s.Device = static_cast<int16_t>(numberOr("Device", KeyKind::I16, 1));
            commonAll(s, {"DeviceAux", "DeviceIn"});
            for (const char* n : {"DeviceName", "DeviceAuxName", "DeviceInName"})
                removeWhenSet(n);
        } else {
            s.DeviceName = rd("DeviceName");
            s.DeviceAuxName = rd("DeviceAuxName");
            s.DeviceInName = rd("DeviceInName");
            for (const char* n : {"Device", "DeviceAux", "DeviceIn"})
                removeWhenSet(n);
        }
    }

    void loadLanguage(Settings& s) {
        // The section names have to be loaded first: known() accepts a language only when a
        // section bears exactly its name. Sections are counted from 1.
        LanguageIni().LoadSectionNames();
        auto known = [](const std::string& name) {
            for (int32_t i = 1; i <= LanguageIni().SectionCount(); ++i)
                if (LanguageIni().SectionName(i) == name)
                    return true;
            return false;
        };
        auto named = [](const std::string& name) {
            // Maps the plain spelling to the one with the cedilla, so that a file holding "French"
            // still passes the exact comparison in known().
            return name == "French" ? std::string("Français") : name;
        };
        // An empty "Sealed" marks a file no load has completed this step on. Writing "0" below
        // makes the key non-empty, so later loads take the language from the file and leave the
        // locale out of it.
        if (rd("Sealed").empty()) {
            // A language written into a new sr.ini by hand is the user's choice: the locale chooses only
            // when none is, else the exit would save the locale's over it.
            const std::string written = named(rd("Language"));
            s.Language = known(written) ? written : m_hooks.threadLocale() == 1036 ? "Français" : "English";
            wr("Sealed", "0");
        } else {
            common(s, "Language");
            s.Language = named(s.Language);
        }
        // Applies to both branches: a language without a section becomes English in memory, and
        // English itself is not looked up.
        if (!known(s.Language))
            s.Language = "English";
    }

    void loadFolders(Settings& s) {
        const std::string& program = m_run.programFolder;
        std::string sample = rd("SampleDir");
        if (sample.empty())
            sample = "Audio_Sample";
        // A relative folder is taken from the program folder: with the program in "C:/SR",
        // "Audio_Sample" becomes "C:/SR/Audio_Sample". The default is not written to the file
        // here.
        s.SampleDir = isAbsolutePath(sample) ? sample : program + "/" + sample;

        // The dialog folder defaults to the sample folder. The program's prefix is cut off, so a
        // folder inside the program folder is written in relative form.
        std::string dlgDefault = RPP(s.SampleDir);
        const std::string programPrefix = RPP(program);
        if (dlgDefault.find(programPrefix) != std::string::npos)
            dlgDefault = Replace(dlgDefault, programPrefix, "");
        dlgDefault = withoutTrailingSeparator(dlgDefault);
        common(s, "LastcmDlgDir", &dlgDefault);
        // Puts back the program folder that the relative form leaves out; it has to come before
        // the directory test, which would otherwise look in the current directory.
        if (!isAbsolutePath(s.LastcmDlgDir))
            s.LastcmDlgDir = program + "/" + s.LastcmDlgDir;
        if (!QFileInfo(QString::fromStdString(s.LastcmDlgDir)).isDir())
            s.LastcmDlgDir = s.SampleDir;

        common(s, "ImportFolderName");
        // The save writes ":" for an empty name, because an empty key would count as missing in
        // common().
        if (s.ImportFolderName == ":")
            s.ImportFolderName.clear();
    }

    void loadGrid(Settings& s) {
        // A fresh load offers 6 by 5 as the default, while a reset offers the sizes in use, so
        // empty keys then take the current grid.
        if (!m_run.ResettingSettings) {
            s.JinglesRows = 6;
            s.JinglesCols = 5;
        }
        const std::string rows = std::to_string(s.JinglesRows), cols = std::to_string(s.JinglesCols);
        common(s, "JinglesRows", &rows);
        common(s, "JinglesCols", &cols);
        // The highest button number, counted from 0: 6 rows of 5 give 29. It needs the bounded
        // rows and columns, so it follows both reads.
        s.MaxJID = static_cast<uint8_t>(s.JinglesRows * s.JinglesCols - 1);
        common(s, "HotJinglesRows");
        // The hot rows come on top of the grid: one hot row gives 1 * 5 + 29 + 1 = 35. The total
        // has to fit in 8 bits.
        s.TotalJButtons = static_cast<uint8_t>(s.HotJinglesRows * s.JinglesCols + s.MaxJID + 1);
        commonAll(s, {"HotJinglesPos", "HotJinglesHeight"});
    }

    void loadLabels(Settings& s) {
        common(s, "JLabelFormat");
        // An unknown format is put right in the file too, unlike the values clampKey bounds in
        // memory only.
        if (s.JLabelFormat < 0 || s.JLabelFormat > 6) {
            s.JLabelFormat = 0;
            wr("JLabelFormat", "0");
        }
        const std::string font = m_run.DefaultLabelFont;
        common(s, "JLabelFont", &font);
        // A font that isn't installed is replaced in memory; the file's line is left alone by the
        // load.
        if (!m_hooks.fontExists(s.JLabelFont))
            s.JLabelFont = m_run.DefaultLabelFont;
        commonAll(s, {"JLabelFontSize", "JLabelAutoSize", "JNumbPos", "JDispDuration"});
        common(s, "JDispDurationEncap");
        deriveDurationEncap(s, s.JDispDurationEncap);
        commonAll(s, {"JLabelFontBold", "JLabelFontItalic", "JLabelFontColor", "JLabelFontColorCB"});
        const QString sep = QString::fromStdString(common(s, "JLabelSeparator"));
        // Drops the first and last characters, the brackets the save puts around the separator: "[
        // - ]" gives " - ". Text of fewer than two characters gives an empty separator.
        s.JLabelSeparator = sep.size() < 2 ? std::string() : sep.mid(1, sep.size() - 2).toStdString();
    }

    void loadUpdates(Settings& s) {
        const std::string current = versionDigits();
        common(s, "IgnoredUpdate", &current);
        std::string v;
        for (char c : s.IgnoredUpdate)
            if (c != '.')
                v += c;
        // An ignored version below the running one is raised to it. "5.1.0" becomes "510", which
        // is under "521", so "521" is kept and written back.
        if (CompareVersionDigits(v, current) < 0) // as numbers: 1000 is above 999
            v = current;
        s.IgnoredUpdate = v;
        if (s.IgnoredUpdate != rd("IgnoredUpdate"))
            wr("IgnoredUpdate", s.IgnoredUpdate);
        const std::string today = m_hooks.today();
        common(s, "PRAfterDate", &today);
    }

    void loadSteps(Settings& s) {
        const std::string winState = rd("WinState");
        // Empty and "1" are turned into "2" in the file first, so the common rule below never sees
        // them.
        if (winState.empty() || winState == "1")
            wr("WinState", "2");
        common(s, "WinState");
        commonAll(s, {"WinWidth", "WinHeight", "PosTop", "PosLeft", "Touch"});
        removeWhenSet("EasterEgg");
        common(s, "Autorepeat");

        // The default palette is named only when the palette file exists and isn't empty;
        // QFileInfo gives size 0 for a missing file.
        if (rd("PaletteIndex").empty() && QFileInfo(QString::fromStdString(m_run.PaletteIniPath)).size() >= 1)
            wr("PaletteIndex", kDefaultPaletteName);
        s.PaletteIndex = rd("PaletteIndex");

        commonAll(s, {"ProcPriority", "BringLstPal", "ActiveTab"});
        loadFolders(s);
        removeWhenSet("CueRepeater");
        commonAll(s, {"TempoMax", "EQVMax"});
        common(s, "EQBands");
        deriveEQBands(s);

        commonAll(s, {"VolLive", "CoefVolLive"});
        // The value is a variant, so its text is converted to a number for the test. Outside 1 to
        // 8 it becomes the nearer bound, so 9 gives 8, and inside the range the variant keeps its
        // form.
        const double coef = convertToKind(s.CoefVolLive.toText(), KeyKind::Dbl);
        if (coef < 1)
            s.CoefVolLive = SettingVariant::fromNumber(1);
        else if (coef > 8)
            s.CoefVolLive = SettingVariant::fromNumber(8);

        common(s, "StreamPoint");
        s.StreamChoice = s.StreamPoint;
        commonAll(s, {"NoAutomixLive", "LiveAutoDuck", "FadeInAdvance", "FadeInSpeed", "FadeOutSpeed",
                      "AutoMix", "AutoMixTime", "LogFadeOut"});
        deriveFade(s);
        commonAll(s, {"TimeFormat",
                      "DateFormat",
                      "DateTimeColor",
                      "CountDownColor",
                      "DispBackCol",
                      "WarnAllJ",
                      "DispCSec",
                      "BlinkWarn",
                      "BlinkTarget",
                      "Dispspeed",
                      "RemainWarn",
                      "RemainColor",
                      "DarkBackColor",
                      "DarkForeColor",
                      "ColForeCB",
                      "ColForeCBDM",
                      "PalColor",
                      "PlayingColor",
                      "PlayingFColor",
                      "PlayingColorAnotherPal",
                      "DarkLstPal",
                      "RevLstPalCol",
                      "LockDisPalName",
                      "DisPalName",
                      "DisplayJingleSearch",
                      "ResultsInSearch",
                      "AutoClJSearchSec",
                      "BlinksJSearch",
                      "CenterLstPal",
                      "LoopLstPal",
                      "TimeAnnouncer",
                      "TimeAnnMin",
                      "TimeAnnSec",
                      "TimeAnnDel"});

        // Only the presence of text counts here, not its value, which is why the save empties the
        // key to switch this off.
        s.DeviceSingle = s.DeviceSingleActive = rd("DeviceSingle").empty() ? 0 : 1;
        // An empty key means 44100 and stays empty in the file.
        s.MixerFreq = s.MixerFreqActive =
            rd("MixerFreq").empty() ? 44100
                                    : static_cast<int32_t>(numberOr("MixerFreq", KeyKind::I32, 44100));
        commonAll(s, {"Volume", "VolumeAux"});
        if (!m_run.ResettingSettings)
            loadDevices(s);
        commonAll(s, {"InputEnabled", "VolumeInMain", "VolumeInAux", "VolInLink", "AttnVol", "InTOThresh",
                      "InTORelease", "AutoDuckMode", "AutoDuckThreshold", "MIDIEnabled", "MIDIAutoHide",
                      "MIDIOutFixedEnabled"});
        // An empty key leaves the device that memory already holds, and no default is written.
        if (std::string t = rd("MIDIDevice"); !t.empty())
            s.MIDIDevice = t;
        if (std::string t = rd("MIDIOutFixedDevice"); !t.empty())
            s.MIDIOutFixedDevice = t;
        common(s, "MIDIOutFixedChan");
        // Out-of-range values take a fixed value, not the nearer bound: channel 17 becomes 1, and
        // below a velocity of -1 becomes 127. Both checks have to precede the hex values derived
        // from them.
        if (s.MIDIOutFixedChan < 1 || s.MIDIOutFixedChan > 16)
            s.MIDIOutFixedChan = 1;
        common(s, "MIDIOutFixedVel");
        if (s.MIDIOutFixedVel < 0 || s.MIDIOutFixedVel > 127)
            s.MIDIOutFixedVel = 127;
        deriveMIDIFixedHex(s);
        m_hooks.loadMIDIOutFixeddatas();
        commonAll(s, {"OpenReloc", "AutoSave", "ImportFiles"});
        loadLanguage(s);
        commonAll(s, {"ActiveSTab", "ActiveFXTab"});

        // Older word values become digits in the file before the common rule converts them:
        // "False" and "Faux" give "0", and any other text except "0", such as "True", gives "1".
        const std::string onTop = rd("AlwaysOnTop");
        if (onTop.empty() || onTop == "False" || onTop == "Faux")
            wr("AlwaysOnTop", "0");
        else if (onTop != "0")
            wr("AlwaysOnTop", "1");
        common(s, "AlwaysOnTop");

        commonAll(s, {"FullScreen", "WindowMode"});
        // Full screen overrides the window mode the file asked for, in memory.
        if (s.FullScreen == 1)
            s.WindowMode = 2;
        commonAll(s, {"ShadeOffsetVal", "lpColor", "sqColor", "fxColor", "coColor", "arColor", "tcColor",
                      "psColor", "nsColor", "taColor", "amColor"});
        // Flips the three colour bytes and clears the top one: 0x0000FF gives 0xFFFF00.
        s.amColorInv = ~s.amColor & 0xFFFFFF;
        commonAll(s, {"assColor", "spColor", "toColor", "moColor", "BrightThresh"});
        deriveToolColours(
            s, [this](int32_t colour, int16_t offset) { return m_hooks.shadeColor(colour, offset); });
        common(s, "DarkMode");
        removeWhenSet("BottomMargin");
        removeWhenSet("RightMargin");
        commonAll(s, {"ConfirmExit", "ShutdownOnQuit", "HoldExitToShutDown", "MinimalView", "MinimalTop",
                      "JoinedJButtons"});
        s.HotJinglesGap = s.JoinedJButtons != 0 ? 60 : 0;
        commonAll(s, {"ClockEnabled", "DateEnabled", "MVHideElmts", "MVElmtsOrder"});
        m_hooks.prepareSettingsWindow();
        loadGrid(s);
        loadLabels(s);
        commonAll(s, {"JRemLevPos",       "JRemLevCol", "JRemLevColBg", "JRemLevColBgPl", "JRemLevTrBg",
                      "JRemLevThickness", "JU2Sp",      "InhibSpBar",   "VUPos",          "VUGradient",
                      "VUSolid",          "VUPeak",     "VUPeakDelay",  "VUMid",          "VUHi",
                      "VULowCol",         "VUMidCol",   "VUHiCol",      "VUBackCol",      "VUspeed",
                      "VUpersist"});
        s.LevelFlags = rd("VuRMS").empty() ? 0 : 4;
        commonAll(s, {"VUchan", "CheckUpdate", "UpdateChannel"});
        loadUpdates(s);
        // The account comes last, so a load that stopped earlier has not reached it; the save
        // relies on this when it tests for a complete load.
        LoadAccount(s, m_run.AccountIni);
    }

private:
    RunState& m_run;
    SettingsLoadRecord& m_record;
    LoadHooks& m_hooks;
};

} // namespace

// After a complete load the answer is true even for keys the load never asks for; the list of read
// keys matters only after a failed one.
bool SettingsKeyLoaded(const SettingsLoadRecord& loaded, const std::string& key) {
    return loaded.complete || loaded.read.count(folded(key)) > 0;
}

bool SettingsLoadComplete(const SettingsLoadRecord& loaded) {
    return loaded.complete;
}

bool SettingsKeepsUnreadable(const SettingsLoadRecord& loaded, const std::string& key,
                             const std::string& value) {
    const auto& unreadable = loaded.unreadable;
    const auto it = unreadable.find(folded(key));
    if (it == unreadable.end())
        return false;
    const std::string& def = it->second.defaultText;
    // Numbers compare by value and other texts exactly. If "MixerFreq=abc" was refused with the
    // default 44100, saving 44100 or an empty text keeps the user's line, while saving 48000 gives
    // false and replaces it.
    const auto a = parseNumber(value), b = parseNumber(def);
    return value.empty() || (a && b ? *a == *b : value == def); // empty: a key saved as its default
}

namespace {

// One report for the whole load, naming every value it could not read.
void reportUnreadable(const SettingsLoadRecord& r) {
    if (r.unreadable.empty())
        return;
    std::string values;
    for (const auto& entry : r.unreadable)
        values += (values.empty() ? "" : ", ") + entry.second.name + "=" + entry.second.text;
    try {
        // The report bears the first refusal's number and description, followed by the whole list
        // in brackets, such as "(Volume=abc, PosTop=x)".
        throw VbError(r.firstError.first, r.firstError.second + " (" + values + ")");
    } catch (const VbError& e) {
        trapError("LoadSRini (core/config/settings_load.cpp)", e);
    }
}

} // namespace

bool LoadSRini(Settings& s, RunState& run, LoadHooks& hooks) {
    SettingsLoadRecord& record = s.loaded;
    // Set first and withdrawn only in the catch below. The sets are reset too, so nothing from an
    // earlier load remains; the two names are given already folded, as the lookups need.
    record.complete = true;
    record.read = {"monitor", "errorlog"}; // read by start-up just before
    record.unreadable.clear();

    try {
        // The defaults written into the file reach the disk in one rewrite (a damaged file may need
        // hundreds of them).
        IniWriteBatch batch(run.SRini);
        SrIniLoad(run, record, hooks).loadSteps(s);
        // Commits inside the try, so a failed write of the defaults also counts as a load that did
        // not complete.
        batch.Commit();
    } catch (const std::exception& e) {
        record.complete = false;
        trapError("LoadSRini (core/config/settings_load.cpp)", e);
        return false;
    }
    reportUnreadable(record);
    return record.unreadable.empty();
}

void LoadMonitorKey(Settings& s, RunState& run, int monitorCount) {
    // Declared before the reader, which keeps a reference to it.
    PlainLoadHooks oneKey; // one key's read asks nothing of other subsystems
    SrIniLoad file(run, s.loaded, oneKey);
    if (file.rd("Monitor").empty())
        file.wr("Monitor", "0");
    s.Monitor = static_cast<int16_t>(convertToKind(file.rd("Monitor"), KeyKind::I16));
    // Monitors count from 0: with two of them, a stored 2 falls back to 0, in memory only.
    if (s.Monitor > monitorCount - 1)
        s.Monitor = 0;
}

void LoadErrorLogKey(Settings& s, RunState& run) {
    PlainLoadHooks oneKey; // one key's read asks nothing of other subsystems
    SrIniLoad file(run, s.loaded, oneKey);
    if (file.rd("ErrorLog").empty())
        file.wr("ErrorLog", "0");
    // Kept as a variant made from the text, with no conversion that could refuse it here.
    s.ErrorLog = SettingVariant::fromText(file.rd("ErrorLog"));
}

} // namespace sr::config

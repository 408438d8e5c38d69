/*
 * Writes the settings values back into the run's sr.ini, touching a line only where the stored
 * value differs, and then sorts the file. SaveSRini opens a write batch, runs SrIniSave's steps,
 * calls SortSRini if the file changed, and commits. Writes to sr.ini's keys pass through one gate
 * that asks the load record whether the value in memory really came from the file. The account
 * file is saved by functions of its own during the same steps. Errors end in the trap handler or
 * leave the file unsorted; they don't reach the caller.
 */
#include "core/config/settings_save.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>

#include "core/config/account_file.h"
#include "core/config/file_ops.h"
#include "core/config/key_table.h"
#include "core/config/number_text.h"
#include "core/config/path_text.h"
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/config/settings_values.h"
#include "core/config/trap.h"
#include "core/path_utils.h"
#include "core/vb_strings.h"
#include "platform/ini/ini_document.h"

namespace sr::config {
namespace {

// One save of the settings into the run's sr.ini, knowing what the last load read.
class SrIniSave {
public:
    SrIniSave(RunState& run, const SettingsLoadRecord& loaded, SaveHooks& hooks)
        : m_run(run), m_loaded(loaded), m_hooks(hooks) {}

    // Unlike the load's reader this notes nothing: the record has to stay as the load left it,
    // since wr() decides by it.
    std::string rd(const char* key) { return m_run.SRini.ReadValue(key, 0, "", ""); }
    // Removals pass through here as well, so after a load that stopped early a key it never
    // reached is not emptied either.
    void wr(const char* key, const std::string& value) {
        // A key the failed load never read, or whose value it refused, holds a default in memory: the
        // file's value stays until the setting is changed.
        if (SettingsKeyLoaded(m_loaded, key) && !SettingsKeepsUnreadable(m_loaded, key, value))
            m_run.SRini.WriteValue(key, 0, "", "", value);
    }

    // Compares by value, so a stored "05" equals 5 and its line stays as written. Text that isn't
    // a number, the empty text included, counts as different.
    static bool numericDiffers(const std::string& stored, double value) {
        const auto n = parseNumber(stored);
        return !n || *n != value;
    }

    void saveNumeric(const char* key, double value) {
        if (numericDiffers(rd(key), value))
            wr(key, numberText(value));
    }

    // Compares the exact text, case and spaces included.
    void saveText(const char* key, const std::string& value) {
        if (rd(key) != value)
            wr(key, value);
    }

    void saveVariant(const char* key, const SettingVariant& v) {
        const std::string stored = rd(key);
        // The variant's own form picks the comparison: a number is compared by value, a text
        // letter by letter.
        const bool differs = v.isNumber ? numericDiffers(stored, v.number) : stored != v.text;
        if (differs)
            wr(key, v.toText());
    }

    void removeWhenSet(const char* key) {
        if (!rd(key).empty())
            wr(key, "");
    }

    static double numberOf(const FieldRef& ref) {
        return std::visit(
            [](auto* p) -> double {
                using T = std::remove_pointer_t<decltype(p)>;
                // Text alternatives give 0 only so that the visitor covers each type; if constexpr
                // keeps the cast from being compiled for them. saveByTable handles both before it
                // calls this.
                if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, SettingVariant>)
                    return 0;
                else
                    return static_cast<double>(*p);
            },
            ref);
    }

    // One key of the table by its own rule.
    void saveByTable(Settings& s, const char* name) {
        // A name missing from the table, or a key without a field, is skipped silently, whereas
        // the load throws for an unknown name. A new key therefore needs its table entry to be
        // saved at all.
        const KeyDef* key = findKey(name);
        if (!key || !key->field)
            return;
        // The reference points into `s`, so the value written is the one held now.
        const FieldRef ref = key->field(s);
        if (auto* text = std::get_if<std::string*>(&ref)) {
            saveText(key->name, **text);
        } else if (auto* var = std::get_if<SettingVariant*>(&ref)) {
            saveVariant(key->name, **var);
        } else if (key->save == SaveRule::TextOfNumber) {
            // Compared as text, so a stored "05" is rewritten as "5"; the numeric rule below would
            // leave it.
            saveText(key->name, numberText(numberOf(ref)));
        } else {
            saveNumeric(key->name, numberOf(ref));
        }
    }

    // Gives the relative form that the load completes again: with the program in "C:/SR",
    // "C:/SR/Audio/" becomes "Audio". Either separator after the program folder is accepted, and a
    // folder elsewhere keeps its full path.
    std::string dialogFolderText(const std::string& folder) {
        std::string t = folder;
        const std::string& program = m_run.programFolder;
        // Without the test for an empty program folder, the search would match any text and the
        // replacements would cut bare separators out of the path.
        if (!program.empty() && t.find(program) != std::string::npos)
            t = Replace(Replace(t, program + "/", ""), program + "\\", "");
        return withoutTrailingSeparator(t);
    }

    void saveDevices(Settings& s) {
        // The same test as in the load: anything but "Name" saves the numbers and empties the
        // names, and "Name" does the reverse. The two sides have to change together.
        if (s.SavDevBy != "Name") {
            saveText("Device", numberText(s.Device));
            saveText("DeviceAux", numberText(s.DeviceAux));
            saveText("DeviceIn", numberText(s.DeviceIn));
            for (const char* n : {"DeviceName", "DeviceAuxName", "DeviceInName"})
                removeWhenSet(n);
        } else {
            saveText("DeviceName", s.DeviceName);
            saveText("DeviceAuxName", s.DeviceAuxName);
            saveText("DeviceInName", s.DeviceInName);
            for (const char* n : {"Device", "DeviceAux", "DeviceIn"})
                removeWhenSet(n);
        }
    }

    void saveSteps(Settings& s) {
        for (const char* n : {"DateFormat", "TimeFormat", "DateTimeColor", "BlinkWarn", "BlinkTarget"})
            saveByTable(s, n);
        // Saved under another spelling than the load's "Dispspeed"; the record's lookup ignores
        // case, so the key still counts as read.
        saveNumeric("DispSpeed", s.Dispspeed);
        for (const char* n : {"RemainWarn",
                              "WarnAllJ",
                              "DispCSec",
                              "RemainColor",
                              "CountDownColor",
                              "DispBackCol",
                              "DisPalName",
                              "LockDisPalName",
                              "PalColor",
                              "MIDIAutoHide",
                              "MIDIDevice",
                              "MIDIEnabled",
                              "MIDIOutFixedChan",
                              "MIDIOutFixedDevice",
                              "MIDIOutFixedEnabled",
                              "MIDIOutFixedVel",
                              "DarkLstPal",
                              "psColor",
                              "nsColor",
                              "arColor",
                              "tcColor",
                              "lpColor",
                              "sqColor",
                              "fxColor",
                              "coColor",
                              "taColor",
                              "amColor",
                              "toColor",
                              "moColor",
                              "assColor",
                              "spColor",
                              "BrightThresh",
                              "ColForeCB",
                              "ColForeCBDM",
                              "RevLstPalCol",
                              "ShadeOffsetVal"})
            saveByTable(s, n);
        if (SettingsLoadComplete(m_loaded))
            SaveAccount(s, m_run.AccountIni);
        else
            SaveAccountAsStored(m_run.AccountIni); // the load never reached the account
        for (const char* n : {"Volume", "AutoMixTime", "LogFadeOut"})
            saveByTable(s, n);
        saveText("TimeAnnouncer", GetRelPath(s.TimeAnnouncer));
        saveText("SampleDir", GetRelPath(s.SampleDir)); // inside the program folder: relative
        saveText("LastcmDlgDir", dialogFolderText(s.LastcmDlgDir));
        saveByTable(s, "ImportFiles");
        // An empty name is stored as ":", which the load turns back, so the key doesn't look
        // missing.
        saveText("ImportFolderName", s.ImportFolderName.empty() ? std::string(":") : s.ImportFolderName);
        for (const char* n : {"OpenReloc", "AutoSave", "ProcPriority"})
            saveByTable(s, n);
        saveVariant("ErrorLog", s.ErrorLog);
        for (const char* n : {"Language",
                              "FullScreen",
                              "MinimalView",
                              "MinimalTop",
                              "ClockEnabled",
                              "DateEnabled",
                              "MVHideElmts",
                              "MVElmtsOrder",
                              "AlwaysOnTop",
                              "ConfirmExit",
                              "ShutdownOnQuit",
                              "HoldExitToShutDown",
                              "DarkMode",
                              "DarkBackColor",
                              "DarkForeColor",
                              "PlayingColor",
                              "PlayingFColor",
                              "PlayingColorAnotherPal",
                              "JRemLevPos",
                              "JRemLevCol",
                              "JRemLevColBg",
                              "JRemLevColBgPl",
                              "JRemLevTrBg",
                              "JRemLevThickness",
                              "DisplayJingleSearch",
                              "ResultsInSearch",
                              "AutoClJSearchSec",
                              "BlinksJSearch",
                              "CenterLstPal",
                              "LoopLstPal",
                              "BringLstPal",
                              "JinglesRows",
                              "JinglesCols",
                              "HotJinglesRows",
                              "HotJinglesPos",
                              "HotJinglesHeight",
                              "JoinedJButtons",
                              "JLabelFormat"})
            saveByTable(s, n);
        // The brackets are cut off again by the load. An empty separator is stored as "[]", which
        // isn't an empty value, so the load doesn't put a default in its place.
        saveText("JLabelSeparator", "[" + s.JLabelSeparator + "]");
        for (const char* n :
             {"JDispDuration",     "JNumbPos",       "JU2Sp",          "JLabelFont",     "JLabelFontColor",
              "JLabelFontColorCB", "JLabelFontSize", "JLabelAutoSize", "JLabelFontBold", "JLabelFontItalic",
              "InhibSpBar",        "VUPos",          "VUGradient",     "VUSolid",        "VUPeak",
              "VUPeakDelay",       "VUMid",          "VUHi",           "VULowCol",       "VUMidCol",
              "VUHiCol",           "VUBackCol",      "VUspeed",        "VUpersist",      "ActiveSTab",
              "CheckUpdate",       "UpdateChannel",  "AutoMix",        "PosTop",         "PosLeft",
              "WinWidth",          "WinHeight"})
            saveByTable(s, n);
        // When the hook gives no monitor, the stored one stays.
        if (const auto monitor = m_hooks.mainWindowMonitor())
            saveNumeric("Monitor", *monitor);
        // In full screen the stored window state is left alone, so the one from before is still
        // there afterwards.
        if (s.FullScreen != 1)
            saveNumeric("WinState", m_hooks.curWinState());
        for (const char* n :
             {"PaletteIndex", "TimeAnnMin", "TimeAnnSec", "TimeAnnDel", "ActiveTab", "LiveAutoDuck",
              "NoAutomixLive", "VUchan", "VolLive", "CoefVolLive", "StreamPoint"})
            saveByTable(s, n);
        if (s.DeviceSingle == 1) {
            if (rd("DeviceSingle") != "1")
                wr("DeviceSingle", "1");
        } else {
            // Off has to be stored as an empty value, not "0", because the load takes any text in
            // this key as on.
            wr("DeviceSingle", "");
        }
        saveByTable(s, "SavDevBy");
        // 44100 is stored as an empty key, which the load reads as 44100. Other rates are stored
        // as numbers.
        if (numberText(s.MixerFreq) == "44100")
            wr("MixerFreq", "");
        else
            saveText("MixerFreq", numberText(s.MixerFreq));
        saveDevices(s);
        for (const char* n : {"VolumeAux", "InputEnabled", "VolumeInMain", "VolumeInAux", "VolInLink",
                              "AutoDuckMode", "AttnVol", "FadeInSpeed", "FadeOutSpeed", "FadeInAdvance",
                              "AutoDuckThreshold", "InTOThresh", "InTORelease"})
            saveByTable(s, n);
    }

private:
    // References only: the run, the load record and the hooks have to outlive the save object.
    RunState& m_run;
    const SettingsLoadRecord& m_loaded;
    SaveHooks& m_hooks;
};

// Lower case without accents, the order in which the settings lines are sorted.
QString sortKey(const std::string& line) {
    // Tries UTF-8 first. A replacement character in the result shows bytes that aren't valid
    // UTF-8, and the line is then read as Latin-1, where every byte is a character.
    QString text = QString::fromUtf8(line);
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(line);
    QString folded;
    // The decomposition splits an accented letter into its base and a mark, and the mark is
    // dropped, so "É" sorts as "e".
    for (QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    return folded.toLower();
}

// The folded key of a "key=value" line; "" for any other line.
std::string lineKey(std::string_view line) {
    // Cuts at the first "=", so "a=b=c" has the key "a" and a value may contain the sign.
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? std::string() : ini::FoldName(line.substr(0, eq));
}

// Accepts spaces around the header and inside the brackets, and ignores what follows the first
// "]"; a line without "]" is no header. The result is a view into the line, so the line has to
// outlive it.
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view t = ini::Trim(line);
    if (t.empty() || t.front() != '[' || t.find(']') == std::string_view::npos)
        return std::nullopt;
    return ini::Trim(t.substr(1, t.find(']') - 1));
}

} // namespace

// Compares whole lines, value included. Lines that differ only in case or accents count as equal,
// and a stable sort then leaves them in their order.
bool settingsLineLess(const std::string& a, const std::string& b) {
    return sortKey(a) < sortKey(b);
}

void SaveSRini(Settings& s, RunState& run, SaveHooks& hooks) {
    try {
        // One rewrite for the whole save (and its sorting): a crash leaves the old file or the new one.
        IniWriteBatch batch(run.SRini);
        // Taken before the steps run, to tell below whether they changed anything.
        const std::string before = run.SRini.FileText();
        SrIniSave(run, s.loaded, hooks).saveSteps(s);
        // Sorts when the file on disk is newer than the time held in the run, or when the save
        // altered the text. Otherwise the sorting is left out.
        if (run.SRiniTimeNs < fileTimeNs(run.SRiniPath) || run.SRini.FileText() != before)
            SortSRini(run.SRiniPath);
        batch.Commit();
    } catch (const std::exception& e) {
        trapError("SaveSRini (core/config/settings_save.cpp)", e);
    }
}

void SortSRini(const std::string& srIniPath) {
    try {
        cImpulse file(srIniPath);
        const std::string bytes = file.FileText();
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Splits at line feeds and drops one carriage return before each, so both kinds of line
        // end are read; the output uses CR LF throughout. A final line end doesn't produce an
        // extra empty line.
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            std::string line =
                bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(std::move(line));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        // Lines of every [Settings] section are the settings, sorted under one header, with those before
        // any header whose key no [Settings] section holds (the settings read there, not the line above);
        // any other section is kept whole, in file order, after them.
        std::vector<std::string> list{std::string()};
        // The list starts with one empty line, which the first line added replaces. A file without
        // settings thus gets a blank line under the header, and leading blank lines shrink to one.
        auto add = [&list](const std::string& line) {
            if (list.size() == 1 && list.front().empty())
                list.front() = line;
            else
                list.push_back(line);
        };
        // Held back until the whole file is read, because a [Settings] section further down
        // decides which of these lines are kept.
        std::vector<std::string> headless;
        std::set<std::string> settingsKeys;
        std::string others;
        enum { Headless, Settings, Other } in = Headless;
        for (const std::string& line : lines) {
            // Headers of [Settings] sections are not copied, since a single one is written at the
            // end; headers of other sections are copied along with their lines.
            if (const auto name = sectionName(line)) {
                in = ini::FoldName(*name) == "settings" ? Settings : Other;
                if (in == Other)
                    others += line + "\r\n";
            } else if (in == Other) {
                others += line + "\r\n";
            } else if (in == Headless) {
                headless.push_back(line);
            } else {
                // Lines without "=" insert an empty key, which is why the test below needs its
                // second half.
                settingsKeys.insert(lineKey(line));
                add(line);
            }
        }
        // With "Volume=80" above the first header and "volume=50" under [Settings], the line above
        // is dropped. Lines without a key, such as blank ones, are always kept.
        for (const std::string& line : headless)
            if (!settingsKeys.contains(lineKey(line)) || lineKey(line).empty())
                add(line);
        // Stable, so lines that compare equal keep the order in which they were added. Blank lines
        // come first.
        std::stable_sort(list.begin(), list.end(), settingsLineLess);
        std::string out = "[Settings]\r\n";
        for (const std::string& line : list)
            out += line + "\r\n";
        out += others;
        // The file is touched only here, once the new text is complete.
        file.ReplaceFileText(out);
    } catch (...) {
        // the file stays as it was
    }
}

} // namespace sr::config

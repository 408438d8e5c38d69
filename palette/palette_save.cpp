/*
 * Writes the slots back to the palette files. CloseFile does the main work: it waits for a running
 * open, clears the old keys, writes the filled slots, carries out the pending cut removals,
 * commits, and then saves the hot jingles as well. writeButton turns one slot into keys and may
 * import its file first. SaveSteps keeps one failing statement from ending the save and remembers
 * what failed, while SaveReport collects what showNotices tells the user at the end. Pending
 * removals and the edited mark are cleared only after success.
 */
#include "palette/palette_save.h"

#include <vector>

#include "audio/engine_links.h"
#include "audio/fx_values.h"
#include "audio/jingle_slot.h"
#include "audio/slot_transport.h"
#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/program_folder.h"
#include "core/status_icon.h"
#include "core/text_utils.h"
#include "core/vb_convert.h"
#include "palette/palette_import.h"
#include "palette/palette_keys.h"
#include "palette/palette_links.h"
#include "palette/palette_remove.h"
#include "palette/palette_state.h"
#include "palette/slot_looks.h"
#include "platform/ini/profile.h"

namespace sr::palette {
namespace {

// These errors mean that the file could not be written; SaveSteps turns them into the write-failed
// mark instead of reporting each one.
bool isAccessError(int number) {
    return number == err::kPermissionDenied || number == err::kPathFileAccess ||
           number == err::kPathNotFound || number == err::kDiskFull;
}

// The statements of one save: each runs on its own, so one failing key does not stop the rest. A write
// that does not reach the file is remembered for the notice; any other error is reported once per file.
class SaveSteps {
public:
    explicit SaveSteps(std::string site) : m_site(std::move(site)) {}

    // The exception ends here, so callers learn of it only through writeFailed() and failed().
    // Values a statement was to set keep what they held before.
    template <class F> void operator()(F&& statement) {
        try {
            statement();
        } catch (...) {
            const ErrorInfo e = CurrentErrorInfo();
            if (isAccessError(e.number)) {
                m_writeFailed = true;
            } else if (!m_reported) {
                m_reported = true;
                ErrorTrap(m_site);
            }
        }
    }
    // For failures that arrive as a result value and not as an exception.
    void failWrite() { m_writeFailed = true; }
    bool writeFailed() const { return m_writeFailed; }
    // Some part of the file was not saved (a refused write, or an error already reported).
    bool failed() const { return m_writeFailed || m_reported; }

private:
    std::string m_site;
    bool m_writeFailed = false;
    bool m_reported = false;
};

// One report spans the palette file and the hot jingles, so the notices can wait until both have
// been dealt with.
struct SaveReport {
    std::vector<std::string> failedFiles;
    std::vector<std::string> failedImports;
};

// Without this test a refused commit would pass unnoticed, since the writes before it may all have
// succeeded.
void commit(ini::ProfileBatch& batch, SaveSteps& step) {
    if (!batch.Commit().ok())
        step.failWrite();
}

// Writes slot `slot` under its key number, each key in its stored form.
void writeButton(const config::Settings& s, const SlotLooks& looks, cImpulse& ini, const std::string& section,
                 audio::JingleSlot& j, int slot, bool hot, SaveSteps& step, SaveReport& report) {
    const int n = audio::SlotKeyNumber(slot);

    // Stays 0 if the step below fails, and LoopOut_ is then left out.
    double loopEnd = 0;
    step([&] {
        const auto length = std::int32_t(audio::StreamLength(j.source()));
        loopEnd = StoredLoopOut(j.LoopOut, length);
    });

    // NeedsImport relies on this form. With the program folder "/opt/app/", "/opt/app/a.wav"
    // becomes "a.wav", while "/media/a.wav" stays absolute and so qualifies for import.
    std::string path = StoredPath(j.Path);
    // A file that is not there is passed over and keeps its path, without counting as a failed
    // import.
    if (s.ImportFiles == 1 && NeedsImport(path, s.SampleDir) && FileExists(GetFullPath(path))) {
        const ImportOutcome r = ImportFile(GetFullPath(path), ImportFolder(s.SampleDir, s.ImportFolderName));
        if (r.failed) {
            report.failedImports.push_back(j.Path + " (" + r.error + ")");
            ErrLog("Import of " + j.Path + " failed: " + r.error, "writeButton (palette/palette_save.cpp)",
                   true);
        } else {
            path = r.path;
        }
    }
    const std::string folder = RPP(programFolder());
    // An imported copy comes back with its full path and is shortened here if it lies in the
    // program folder. When nothing was imported, the path already has its stored form.
    if (path.compare(0, folder.size(), folder) == 0)
        path = StoredPath(path);

    auto put = [&](const char* stem, const std::string& value) {
        step([&] { ini.WriteValue(ButtonKey(stem, n), 0, section, "", value); });
    };
    // The slot's own Path is not changed, so a new copy is used only once the button is loaded
    // from the file again.
    put("Path_", path);
    // Default values get no key from here on: volume 100 writes nothing, 85 writes "85". That
    // works because the button's old keys were removed before, so no earlier value remains.
    if (j.Volm != 100)
        put("Volm_", CStr(j.Volm));
    if (j.AutoDuck != 0)
        put("AutoDuck_", CStr(j.AutoDuck));
    // Written as "1" or removed, so that a save keeping the other keys does not keep a flag that is off.
    put("NoAutomix_", j.NoAutomix == 1 ? "1" : "");
    put("NoTrigDuck_", j.NoTrigDuck == 1 ? "1" : "");
    if (j.Loop != 0) {
        // The slot is changed too, so memory and file agree on 1 for any value but zero.
        j.Loop = 1;
        put("Loop_", "1");
    }
    if (j.Seq != 0)
        put("Seq_", CStr(j.Seq));
    if (j.LoopIn != 0)
        put("LoopIn_", CStr(j.LoopIn));
    // The value is already whole; the cast makes CStr write it as an integer. A loop end that
    // rounds to the stream's length has become 0 and gets no key.
    if (loopEnd != 0)
        put("LoopOut_", CStr(std::int64_t(loopEnd)));
    // Loaded once, so the value tested is the value written even if another thread changes the
    // atomic in between.
    const std::int32_t fadeOut = j.FadeOut.load(std::memory_order_relaxed);
    if (fadeOut != 0)
        put("FadeOut_", CStr(std::int64_t(fadeOut)));
    if (j.LogFadeOut != 0)
        put("LogFadeOut_", CStr(j.LogFadeOut));
    if (j.LoopFadeOut != 0)
        put("LoopFadeOut_", CStr(j.LoopFadeOut));
    if (const std::string& colour = looks[slot].BTNCol; colour != "vbButtonFace")
        put("BTNCol_", colour);
    if (j.PlayMod != 0)
        put("PlayMod_", CStr(j.PlayMod));
    if (j.CueStart != 0)
        put("CueStart_", CStr(j.CueStart));
    if (j.StopPos != 0)
        put("StopPos_", CStr(j.StopPos));
    // The neutral text depends on the slot's base frequency, so it is worked out for each slot. A
    // hot jingle with an empty effect text is left out as well.
    if (j.FXV != audio::NeutralFXV(j.BaseFreq) && !(hot && j.FXV.empty()))
        put("FXV_", j.FXV);
}

// A playlist button keeps its playlist id and its colour.
void writePlaylistButton(const SlotLooks& looks, cImpulse& ini, const std::string& section,
                         const audio::JingleSlot& j, int slot, SaveSteps& step) {
    const int n = audio::SlotKeyNumber(slot);
    step([&] { ini.WriteValue(ButtonKey("Playlist_", n), 0, section, "", j.Playlist); });
    // Tested by slot number, while the key carries the number from SlotKeyNumber.
    if (const std::string& colour = looks[slot].BTNCol; colour != "vbButtonFace")
        step([&] { ini.WriteValue(ButtonKey("BTNCol_", n), 0, section, "", colour); });
}

// The button keys of a section that is kept: the buttons are written anew below, so a key that a slot no
// longer holds must not outlive the save. Keys of any other name stay.
void removeButtonKeys(cImpulse& ini, const std::string& section, const std::string& file) {
    for (const std::string& entry : ini::GetPrivateProfileSection(section, file)) {
        const auto eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = entry.substr(0, eq);
        // "Path_3" is removed by the empty value; "Path_100" stays, as its number is no palette
        // button's.
        if (ParseButtonKey(key))
            ini.WriteValue(key, 0, section, "", "");
    }
}

// The hot jingles; false when HotJingles.ini could not be written.
bool saveHotJingles(const config::RunState& run, const config::Settings& settings, const SlotLooks& looks,
                    audio::SlotTable& table, bool hideIcon, SaveReport& report) {
    const std::string& file = run.HotJinglesIniPath;
    SaveSteps step("saveHotJingles (palette/palette_save.cpp)");
    {
        ini::ProfileBatch batch(file);
        cImpulse ini(file);
        int counter = 0;
        // The whole section goes, foreign keys included, and is built again from the slots.
        step([&] { ini.DeleteSection(kHotJinglesSection); });
        ErrDisp("save");
        for (int slot = audio::kHotSlotBase; slot < audio::kSlotCount; ++slot) {
            audio::JingleSlot& j = table.jingles[std::size_t(slot)];
            if (j.Path.empty())
                continue;
            writeButton(settings, looks, ini, kHotJinglesSection, j, slot, true, step, report);
            ++counter;
        }
        // Without the marker an empty set of hot jingles would leave no section behind.
        if (counter == 0)
            step([&] { ini.WriteValue(kEmptyPaletteKey, 0, kHotJinglesSection, "", kEmptyPaletteValue); });
        commit(batch, step);
    }
    // Only a refused write needs a notice; other errors were already reported by the step.
    if (step.writeFailed())
        report.failedFiles.push_back(file);
    // CloseFile passes its own result as `hideIcon`, so a good save of the hot jingles does not
    // hide the icon after a failed palette save.
    if (!step.failed() && hideIcon)
        ErrDisp("hide");
    return !step.failed();
}

void showNotices(const PaletteFileState& files, const SaveReport& report) {
    auto& links = paletteLinks(files);
    for (const auto& file : report.failedFiles)
        links.ShowNotice(LockedFileNotice(files, file));
    // Failed imports share one notice, a line for each file, instead of one notice per button.
    if (!report.failedImports.empty()) {
        std::string text =
            "These files could not be copied into the import folder; their buttons keep their paths:";
        for (const auto& f : report.failedImports)
            text += "\r\n" + f;
        links.ShowNotice(text);
    }
}

} // namespace

// Puts the file's path on a line of its own between the two language texts.
std::string LockedFileNotice(const PaletteFileState& files, const std::string& file) {
    auto& links = paletteLinks(files);
    return br2chr13(links.Text("mMslockedFile1")) + "\r\n" + file + "\r\n" +
           br2chr13(links.Text("mMslockedFile2"));
}

void CloseFile(PaletteFileState& files, const config::Settings& settings, const std::string& palette,
               const std::string& mode) {
    if (PaletteOpening(files)) {
        // The slots hold half of each palette now; save once the open is done, and only the palette
        // that the slots then hold.
        const std::uint32_t opens = files.PaletteOpenCount;
        // The count alone would not show this case: openBody raises it before its first DoEvents,
        // so a save held back during that open finds the same count afterwards.
        const bool duringPaletteOpen = PaletteFileOpening(files);
        SaveMode.clear();
        // The name and mode are copied, since the caller's strings may be gone by then; `files`
        // and `settings` must outlive the queue.
        RunOrDefer(files, [&files, &settings, palette, mode, opens, duringPaletteOpen] {
            // A save of "News" that arrives while "Sport" loads is dropped, because the slots then
            // hold "Sport". One held back only by the hot jingles' open runs under any name if no
            // palette was opened since, so a rename still goes through.
            if ((duringPaletteOpen || files.PaletteOpenCount != opens) &&
                !EqualsNoCase(palette, files.OpenedPalette)) {
                ErrLog("Save of palette " + palette + " dropped: another palette was opened meanwhile",
                       "CloseFile (palette/palette_save.cpp)");
                return;
            }
            CloseFile(files, settings, palette, mode);
        });
        return;
    }

    auto& links = paletteLinks(files);
    const config::RunState& run = Handed(files.run);
    audio::SlotTable& table = Handed(files.engine).slotTable;
    const std::string& file = run.PaletteIniPath;
    SaveSteps step("CloseFile (palette/palette_save.cpp)");
    SaveReport report;
    std::string previous;
    // Read before the list is refreshed and reselected below, because a rename needs the name
    // still selected there.
    step([&] { previous = paletteListView(files).Text(); });
    // An empty name ends the call before any write, so the hot jingles are not saved either.
    if (palette.empty())
        return;

    bool paletteWritten = true;
    {
        ini::ProfileBatch batch(file);
        cImpulse ini(file);
        int counter = 0;
        // "save" replaces the whole section, foreign keys included. "rename" deletes the section
        // under the old name: from "A" to "B", "A" goes and "B" is filled. Modes other than "save"
        // keep foreign keys in the target and clear only its button keys.
        if (mode == "save")
            step([&] { ini.DeleteSection(palette); });
        else if (mode == "rename" && !previous.empty())
            step([&] { ini.DeleteSection(previous); });
        if (mode != "save")
            step([&] { removeButtonKeys(ini, palette, file); });
        ErrDisp("save");
        for (int slot = 0; slot < kPaletteButtons; ++slot) {
            audio::JingleSlot& j = table.jingles[std::size_t(slot)];
            // Tested before the path, so a playlist slot that also has a path is saved as a
            // playlist button.
            if (j.SlotType == 2 && !j.Playlist.empty()) {
                writePlaylistButton(files.looks, ini, palette, j, slot, step);
                ++counter;
                continue;
            }
            if (j.Path.empty())
                continue;
            writeButton(settings, files.looks, ini, palette, j, slot, false, step, report);
            ++counter;
        }
        if (counter == 0)
            step([&] { ini.WriteValue(kEmptyPaletteKey, 0, palette, "", kEmptyPaletteValue); });
        // The shorter list sets the limit, so an entry without its partner is never read.
        const std::size_t pairs = std::min(files.lstSection.size(), files.lstJID.size());
        for (std::size_t i = 0; i < pairs; ++i) {
            if (files.lstJID[i].empty())
                continue;
            // Runs inside the open batch, so a paste and its cut reach the file together: a jingle
            // cut from button 5 of "News" and pasted into "Sport" leaves "News" with the save of
            // "Sport".
            step([&] { RemJing(run, files.lstSection[i], CInt(files.lstJID[i])); });
        }
        commit(batch, step);
        // Read after the commit, so a refused commit counts too. Later steps cannot change it, and
        // a failing list refresh does not hold back the removals' clearing.
        paletteWritten = !step.failed();
    }
    if (step.writeFailed())
        report.failedFiles.push_back(file);

    step([&] {
        // The refresh comes first because a new or renamed palette must be in the list before
        // SetText can select it.
        paletteListView(files).Refresh();
        paletteListView(files).SetText(palette);
        links.SetDisplayPaletteName(palette);
    });
    if (settings.CenterLstPal == 1)
        step([&] { CenterPaletteListSelection(files); });
    const bool hotWritten = saveHotJingles(run, settings, files.looks, table, paletteWritten, report);
    if (paletteWritten) {
        // Removals written into a file that was not saved are kept for the next save.
        files.lstSection.clear();
        files.lstJID.clear();
    }
    // Both files must have been written, because the edited mark covers hot jingles and palette
    // buttons alike in this save.
    if (paletteWritten && hotWritten) {
        MarkButtonEditsSaved();
        ErrDisp("hide");
    }
    SaveMode.clear();
    // Shown last, when the lists, marks and SaveMode have been settled.
    showNotices(files, report);
}

void CloseFileHotJingles(PaletteFileState& files, const config::Settings& settings) {
    SaveReport report;
    // No palette file takes part here, so the icon may be hidden as soon as the hot jingles are
    // written.
    saveHotJingles(Handed(files.run), settings, files.looks, Handed(files.engine).slotTable, true, report);
    showNotices(files, report);
}

void SaveOpenPalette(PaletteFileState& files, const config::Settings& settings, const std::string& palette) {
    CloseFile(files, settings, palette, "save");
}

} // namespace sr::palette

#include "editing/jingle_menu.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/program_folder.h"
#include "core/startup/program_values.h"
#include "editing/assign.h"
#include "editing/clip.h"
#include "editing/colour_picker.h"
#include "editing/edit_common.h"
#include "editing/playlist_editor.h"
#include "editing/playlist_selector.h"
#include "editing/playlists.h"
#include "editing/removal.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/stop_tabs.h"
#include "mainwindow/theme_state.h"
#include "platform/os/clipboard.h"
#include "platform/os/file_manager.h"
#include "platform/os/shell_open.h"
#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/menu.h"
#include "platform/ui/picture_box.h"

namespace sr::editing {
namespace {

struct ItemDesign {
    const char* name;
    const char* caption;
};
constexpr ItemDesign kItems[] = {
    {"mnuMIDI", "MIDI control"},
    {"mnuPlayStop", "Play Stop"},
    {"mnuAutoRep", "Auto repeat"},
    {"mnuTouch", "Touch Play"},
    {"mnuNoStop", "No Stop"},
    {"mnuLoop", "Loop Mode"},
    {"mnuSeq", "Sequential Mode"},
    {"mnuFX", "Effcts, volume, positions"},
    {"mnuCol", "Colorize"},
    {"mnuTa", "Delayed on Time Announce"},
    {"mnuspc2", "-"},
    {"mnuPlaylist", "Add to a playlist"},
    {"mnuLockedBy", "Jingle locked by"},
    {"mnuAss", "Load a jingle"},
    {"mnuCopy", "Copy"},
    {"mnuCut", "Cut"},
    {"mnuPaste", "Paste"},
    {"mnuRename", "Rename"},
    {"mnuReloc", "Relocate lost file"},
    {"mnuJPath", "Open Jingle Path"},
    {"mnuASDir", "Open Audio_Sample"},
    {"mnuClr", "Clear Button"},
};

const char* const kModeItems[] = {"mnuAutoRep", "mnuTouch", "mnuPlayStop", "mnuNoStop"};

ui::MenuItem* menu() {
    ui::Form* f = mainwindow::GridForm();
    return f ? f->menu(QStringLiteral("mnuSR")) : nullptr;
}

ui::MenuItem* item(const char* name) {
    ui::MenuItem* m = menu();
    return m ? m->find(QString::fromLatin1(name)) : nullptr;
}

void show(const char* name, bool visible) {
    if (auto* i = item(name))
        i->setVisible(visible);
}
void enable(const char* name, bool enabled) {
    if (auto* i = item(name))
        i->setEnabled(enabled);
}
void check(const char* name, bool checked) {
    if (auto* i = item(name))
        i->setChecked(checked);
}

bool checkedBox(int slot) {
    auto* box = mainwindow::GridSlot(slot).ckJingSel;
    return box && box->Value() == 1;
}

std::vector<int> checkedSlots() {
    std::vector<int> out;
    for (int i = 0; i < audio::kSlotCount; ++i)
        if (mainwindow::InUseSlot(i) && checkedBox(i))
            out.push_back(i);
    return out;
}

bool markerShows(int slot, const char* text) {
    auto* marker = mainwindow::GridSlot(slot).lblPlaylist;
    auto* pic = mainwindow::GridSlot(slot).picPlaylist;
    return marker && pic && pic->Visible() && marker->Caption() == QLatin1String(text);
}

std::string markerText(int slot) {
    auto* marker = mainwindow::GridSlot(slot).lblPlaylist;
    return marker ? marker->Caption().toStdString() : std::string();
}

// From the keyboard the menu opens over the button, wherever the mouse is.
void popUp(const QWidget* at = nullptr) {
    ui::MenuItem* m = menu();
    if (!m)
        return;
    if (!at)
        return void(ui::PopupMenu(m, mainwindow::GridForm()));
    const QPoint pos = at->mapToGlobal(at->rect().center());
    ui::PopupMenu(m, mainwindow::GridForm(), &pos, true);
}

int editSlot() {
    return startup::programValues().EditJID;
}

void copyCaptionThenMove(const std::string& mode) {
    const int s = editSlot();
    mainwindow::gridLinks().setClipboardText(CaptionOf(s));
    mainwindow::gridLinks().clMove(s, mode);
}

void forSelection(void (mainwindow::GridLinks::*setter)(int)) {
    // The setters work on the selection the menu was opened for.
    (mainwindow::gridLinks().*setter)(editSlot());
}

// The file manager shows a folder through the desktop's default opener (an argument, never a command line).
void openFolder(const std::string& folder) {
    if (!folder.empty())
        os::ShellOpenTarget(folder);
}

std::string absolute(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    return InProgramFolder(path);
}

// Bound at each open, so that the entries act on the settings that open was handed.
void install(ui::MenuItem* m, config::Settings& settings) {
    if (!m)
        return;
    auto on = [m](const char* name, const std::function<void()>& action) {
        if (auto* i = m->find(QString::fromLatin1(name)))
            i->Click = [name, action] { Trap(std::string("frmMain.") + name + "_Click", [&] { action(); }); };
    };
    using mainwindow::GridLinks;
    using mainwindow::gridLinks;
    on("mnuMIDI", [] { menuLinks().clMIDI(startup::programValues().LastCtrlName, editSlot()); });
    on("mnuPlayStop", [] { forSelection(&GridLinks::clPlayStopSet); });
    on("mnuAutoRep", [] { forSelection(&GridLinks::clAutoRepSet); });
    on("mnuTouch", [] { forSelection(&GridLinks::clTouchSet); });
    on("mnuNoStop", [] { forSelection(&GridLinks::clNoStopSet); });
    on("mnuLoop", [] { forSelection(&GridLinks::clLoopSet); });
    on("mnuSeq", [] { forSelection(&GridLinks::clSeqSet); });
    on("mnuFX", [&settings] {
        const int s = editSlot();
        auto* b = mainwindow::GridSlot(s).b_jingle;
        if (!b || b->Caption().isEmpty())
            return;
        mainwindow::grid().ToolArmed = audio::kTrue;
        const std::int32_t shade = settings.fxColorShaded;
        b->setBackColor(shade);
        b->setForeColor(mainwindow::GetForeColor(shade, "jingle"));
        gridLinks().clFXSet(s);
    });
    on("mnuCol", [&settings] {
        mainwindow::grid().ToolArmed = audio::kTrue;
        mainwindow::grid().ArmedToolCode = "co";
        clColorSet(settings, editSlot());
    });
    on("mnuTa", [] {
        mainwindow::ChangeTab(1);
        auto* ta = mainwindow::GridControls().ckTmAnn;
        if (ta && ta->BackColor() == mainwindow::theme().ThemeBackColor)
            gridLinks().CkTmAnnTog();
        gridLinks().clTmAn(editSlot(), true);
    });
    on("mnuAss", [&settings] { clAssign(settings, editSlot()); });
    on("mnuCopy", [] { copyCaptionThenMove("copy"); });
    on("mnuCut", [] { copyCaptionThenMove("cut"); });
    on("mnuPaste", [] { gridLinks().clMove(editSlot(), "paste"); });
    on("mnuRename", [] { gridLinks().clRename(editSlot()); });
    on("mnuReloc", [] { gridLinks().clReloc(editSlot()); });
    on("mnuJPath", [] {
        const std::string path = absolute(J(editSlot()).Path);
        if (!path.empty())
            os::ShowInFileManager(path);
    });
    on("mnuASDir", [&settings] { openFolder(settings.SampleDir); });
    on("mnuClr", [&settings] { ClearSelection(settings); });
    on("mnuPlaylist", [&settings] { clPlaylist(settings, editSlot()); });
    on("mnuLockedBy", [&settings] { clLockedBy(settings, editSlot()); });
}

} // namespace

namespace {
MenuLinks* g_links = nullptr;
}
void InstallMenuLinks(MenuLinks* links) {
    g_links = links;
}
bool MenuLinksInstalled() {
    return g_links != nullptr;
}
MenuLinks& menuLinks() {
    return Installed(g_links);
}

void BuildJingleMenu(ui::Form& form) {
    ui::MenuItem* sr = form.menu(QStringLiteral("mnuSR"));
    if (!sr) {
        sr = form.menus()->add(QStringLiteral("mnuSR"), QStringLiteral("Button"));
        sr->setVisible(false);
        for (const ItemDesign& d : kItems)
            sr->add(QString::fromLatin1(d.name), QString::fromLatin1(d.caption));
    }
    if (auto* ta = sr->find(QStringLiteral("mnuTa")))
        ta->setEnabled(false);
    if (auto* spc = sr->find(QStringLiteral("mnuspc2")))
        spc->setVisible(false);
}

void OpenJingleMenu(config::Settings& settings, int i, bool fromKeyboard) {
    Trap("frmMain.b_Jingle_MouseUp", [&] {
        if (!ValidSlot(i) || !menu())
            return;
        install(menu(), settings);
        mainwindow::GridState& g = mainwindow::grid();
        startup::ProgramValues& v = startup::programValues();
        const audio::JingleSlot& j = J(i);
        v.LastCtrlName = "b_Jingle";

        if (audio::engineState().CtrlDown == audio::kTrue) {
            g.SelectedJings = checkedSlots();
            if (g.SelectedJings.size() >= 2)
                return ckJingleMenu(settings);
        }
        g.SelectedJings = {i};

        auto* fx = mainwindow::GridSlot(i).fx_Jingle;
        check("mnuFX", fx && fx->Visible());
        if (j.PlayMod <= 4) {
            const char* const byMode[] = {nullptr, "mnuAutoRep", "mnuTouch", "mnuPlayStop", "mnuNoStop"};
            for (const char* n : kModeItems)
                check(n, byMode[j.PlayMod] && std::string(n) == byMode[j.PlayMod]);
        }
        check("mnuLoop", j.Loop != 0);
        check("mnuSeq", j.Seq != 0);
        show("mnuASDir", true);

        const bool empty = j.Path.empty() && j.playing() == 0;
        const bool lost = !empty && j.FileMissing == audio::kTrue;
        const bool loaded = !empty && !lost;
        const bool idle = loaded && j.playing() == 0;
        const bool playing = loaded && !idle;
        const bool decodeFailed = j.DecodeFailed != 0;
        const bool clip = v.ClipSource >= 0;

        show("mnuJPath", loaded || (lost && decodeFailed));
        show("mnuAss", !playing);
        for (const char* n : {"mnuLoop", "mnuSeq", "mnuCopy", "mnuCut", "mnuRename", "mnuCol", "mnuspc2"})
            show(n, idle);
        for (const char* n : kModeItems)
            show(n, idle);
        show("mnuPaste", clip && !playing);
        show("mnuReloc", lost && !decodeFailed);
        show("mnuClr", lost || idle);
        show("mnuFX", loaded);
        show("mnuTa", loaded);
        enable("mnuTa", loaded);

        for (const char* n : kModeItems)
            enable(n, j.Seq == 0);

        const bool lockedMarker = markerText(i) == "K";
        if (j.SlotType != 2 && !lockedMarker) {
            show("mnuLockedBy", false);
            for (const char* n : {"mnuLoop", "mnuSeq", "mnuAss", "mnuCut", "mnuPaste", "mnuClr"})
                enable(n, true);
        } else {
            for (const char* n : {"mnuCol", "mnuspc2", "mnuLockedBy"})
                show(n, true);
            for (const char* n : {"mnuLoop", "mnuSeq", "mnuAss", "mnuCut", "mnuPaste"})
                enable(n, false);
            auto* pic = mainwindow::GridSlot(i).picPlaylist;
            if (!(lockedMarker && pic && pic->Visible())) {
                show("mnuLockedBy", false);
                enable("mnuClr", true);
            } else {
                enable("mnuClr", false);
            }
        }

        if (auto* pl = item("mnuPlaylist")) {
            const std::string captions[] = {
                TextOr(mainwindow::LangText("mPLCreateLoad"), "Create/Load a playlist"),
                TextOr(mainwindow::LangText("mPLAddTo"), "Add to a playlist"),
                TextOr(mainwindow::LangText("mPLEditThe"), "Edit the playlist")};
            if (j.SlotType <= 2)
                pl->setCaption(QString::fromStdString(captions[j.SlotType]));
            if (auto* by = item("mnuLockedBy"))
                by->setCaption(
                    QString::fromStdString(TextOr(mainwindow::LangText("mPLLockedBy"), "Jingle locked by")));
            if (j.SlotType == 2)
                show("mnuClr", true);
            // The playlist entry: only with the playlist feature on, for a present file outside the
            // loop and sequential modes.
            pl->setVisible(playlists().PlaylistsEnabled && j.FileMissing != audio::kTrue && j.Seq != 1 &&
                           j.Loop != 1);
        }

        const config::Settings& s = settings;
        if (!FolderExists(s.SampleDir))
            show("mnuASDir", false);
        const bool midiUp =
            mainwindow::gridMidi().MIDIInOpen.get() != 0 && !s.MIDIDevice.empty() && s.MIDIEnabled != 0;
        show("mnuMIDI", midiUp);
        check("mnuMIDI", midiUp && menuLinks().hasMidiBinding(i));

        v.EditJID = std::int16_t(i);

        if (mainwindow::modifierState().SelectorsShown == audio::kTrue) {
            for (const char* n : {"mnuLockedBy", "mnuPlaylist", "mnuMIDI"})
                show(n, false);
            for (int s2 : g.SelectedJings)
                if (ValidSlot(s2) && markerShows(s2, "P")) {
                    for (const char* n : {"mnuLoop", "mnuSeq", "mnuCol", "mnuAss", "mnuCopy", "mnuCut",
                                          "mnuPaste", "mnuRename", "mnuReloc", "mnuspc2"})
                        show(n, false);
                    for (const char* n : kModeItems)
                        show(n, false);
                    break;
                }
        }
        popUp(fromKeyboard ? mainwindow::GridSlot(i).b_jingle : nullptr);
    });
}

void OpenMidiOnlyMenu(config::Settings& settings, std::optional<bool> checked) {
    Trap("frmMain.OpenMidiOnlyMenu", [&] {
        if (!menu())
            return;
        install(menu(), settings);
        show("mnuMIDI", true);
        for (const char* n :
             {"mnuASDir", "mnuJPath", "mnuAss",     "mnuLoop",   "mnuSeq",      "mnuCopy",     "mnuCut",
              "mnuPaste", "mnuReloc", "mnuAutoRep", "mnuCol",    "mnuTouch",    "mnuPlayStop", "mnuNoStop",
              "mnuClr",   "mnuspc2",  "mnuFX",      "mnuRename", "mnuPlaylist", "mnuLockedBy"})
            show(n, false);
        enable("mnuTa", false);
        show("mnuTa", false);
        if (checked)
            check("mnuMIDI", *checked);
        popUp();
    });
}

void ckJingleMenu(config::Settings& settings) {
    Trap("frmMain.ckJingleMenu", [&] {
        if (!menu())
            return;
        install(menu(), settings);
        mainwindow::GridState& g = mainwindow::grid();
        g.SelectedJings = checkedSlots();
        bool playlist = false;
        for (int s : g.SelectedJings)
            playlist = playlist || J(s).SlotType == 2;
        for (const char* n : {"mnuCol", "mnuClr"}) {
            show(n, true);
            enable(n, true);
        }
        show("mnuspc2", true);
        for (const char* n : {"mnuFX", "mnuTa", "mnuMIDI", "mnuASDir", "mnuAss", "mnuCopy", "mnuCut",
                              "mnuPaste", "mnuRename", "mnuReloc", "mnuJPath", "mnuPlaylist", "mnuLockedBy"})
            show(n, false);
        for (const char* n : {"mnuLoop", "mnuSeq", "mnuAutoRep", "mnuTouch", "mnuPlayStop", "mnuNoStop"}) {
            show(n, !playlist);
            check(n, false);
        }
        for (const char* n : kModeItems)
            enable(n, true);
        popUp();
    });
}

void ckJingSel_Click(int slot) {
    Trap("frmMain.ckJingSel_Click", [&] {
        startup::ProgramValues& v = startup::programValues();
        if (v.ClipSource == slot)
            ClipSelected() = std::uint8_t(checkedBox(slot) ? 1 : 0);
    });
}

void ckJingSel_MouseDown(config::Settings& settings, int, int button) {
    Trap("frmMain.ckJingSel_MouseDown", [&] {
        if (button == 2)
            ckJingleMenu(settings);
    });
}

void CopyAllJings() {
    Trap("frmMain.HideSelectors", [&] {
        if (startup::programValues().MainNotReady == 1 || mainwindow::modifierState().SelectorsShown == 0)
            return;
        std::vector<std::string> lines;
        auto walk = [&](int from, int to) {
            for (int i = from; i <= to; ++i) {
                if (!mainwindow::InUseSlot(i))
                    continue;
                const std::string c = CaptionOf(i);
                if (!c.empty() && checkedBox(i))
                    lines.push_back(c);
            }
        };
        walk(0, audio::kHotSlotBase - 1);
        lines.push_back("=============== HOT JINGLES ===============");
        walk(audio::kHotSlotBase, audio::kSlotCount - 1);
        std::string text;
        for (std::size_t k = 0; k < lines.size(); ++k)
            text += (k ? "\r\n" : "") + lines[k];
        mainwindow::gridLinks().setClipboardText(text);
    });
}

} // namespace sr::editing

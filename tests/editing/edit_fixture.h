#pragma once
// The live grid's window with the editing actions reached as the player reaches them, scripted dialogs,
// message boxes and pop-up menus, and a few helpers that make audio files in the program folder.
#include <QFile>
#include <filesystem>

#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "editing/assign.h"
#include "editing/clip.h"
#include "editing/edit_context.h"
#include "editing/jingle_menu.h"
#include "editing/playlists.h"
#include "editing/removal.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/press_road.h"
#include "mainwindow/slot_button_view.h"
#include "palette/palette_save.h"
#include "platform/ini/profile.h"
#include "platform/ui/check_box.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/data_object.h"
#include "platform/ui/menu.h"
#include "tests/editing/test_editing_links.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/mainwindow/grid/test_grid_links.h"
#include "tests/support/fresh_state.h"
#include "tests/support/fresh_window_state.h"

namespace sr::testing {

// The grid's edits reach the editing actions as in the player, handed `edit`; the rest stays plain.
struct EditGridLinks : TestGridLinks {
    explicit EditGridLinks(const editing::EditContext& state) : edit(state) {}
    void clAssign(int slot) override { editing::clAssign(edit, sr::testing::TestSettings(), slot); }
    void CkAssignTog() override { editing::CkAssignTog(edit, sr::testing::TestSettings()); }
    void clMove(int slot, const std::string& mode) override { editing::clMove(edit, clip, slot, mode); }
    void DelJing(int slot, bool deleteFile) override {
        editing::DelJing(edit, sr::testing::TestSettings(), slot, deleteFile);
    }
    void ResetJingles(int all) override { editing::ResetJingles(edit, sr::testing::TestSettings(), all); }
    void openContextMenu(int slot, bool fromKeyboard) override {
        editing::OpenJingleMenu(edit, menu, sr::testing::TestSettings(), playlists, slot, fromKeyboard);
    }
    const editing::EditContext& edit;
    editing::Clip clip; // the cuts and copies of the menu and of the test
    TestMenuLinks menu;
    editing::PlaylistState playlists; // what the menu's playlist entries act on
};

// The window's painting of the engine's events on the fixture's own buttons, markers and bars left alone.
class FormButtons : public mainwindow::ButtonPainter {
public:
    FormButtons(const audio::EngineShared& engine, const mainwindow::ThemeState& theme,
                palette::SlotLooks& looks)
        : m_engine(engine), m_theme(theme), m_looks(looks) {}

protected:
    const config::Settings& settings() const override { return sr::testing::TestSettings(); }
    const audio::EngineShared& engine() const override { return m_engine; }
    const mainwindow::ThemeState& theme() const override { return m_theme; }
    palette::SlotLooks& looks() const override { return m_looks; }
    mainwindow::SlotGroup group(int slot) const override {
        mainwindow::SlotGroup g;
        g.b_jingle = mainwindow::GridSlot(mainwindow::grid(), slot).b_jingle;
        return g;
    }

private:
    const audio::EngineShared& m_engine;
    const mainwindow::ThemeState& m_theme;
    palette::SlotLooks& m_looks;
};

class EditFixture : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        ui::DialogScript::enable();
        ui::PopupScript::enable();
        for (int i = 0; i < audio::kSlotCount; ++i)
            if (mainwindow::InUseSlot(sr::testing::TestSettings(), i))
                form->add<ui::CheckBox>("ckJingSel", i)->setVisible(false);
        editing::BuildJingleMenu(edit, *form, editLinks.menu);
        buttonsBefore = engineShared->views.buttons;
        engineShared->views.buttons = &buttons;
        paletteState->displayPaletteName = "Test";
    }
    void TearDown() override {
        engineShared->views.buttons = buttonsBefore;
        ui::PopupScript::disable();
        ui::DialogScript::disable();
        GridFixture::TearDown();
    }

    // A short tone under the program folder.
    std::string Tone(const std::string& name, double seconds = 0.3) {
        const std::string path = dir.file(name);
        WriteTone(path, seconds);
        return path;
    }
    void Drop(int slot, const QStringList& files) {
        mainwindow::b_jingle_OLEDragDrop(
            mainwindow::pressRoad(sr::testing::TestSettings(), theme, *freshGrid, *engineShared, gridMidi),
            slot, ui::DataObject::fromFiles(files));
    }
    void Assign(int slot, const std::string& path) { Drop(slot, {QString::fromStdString(path)}); }
    // The Path_ keys of section "Test" after a save, as "n=path".
    std::vector<std::string> SavedPaths() {
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "Test");
        std::vector<std::string> out;
        for (const std::string& e :
             ini::GetPrivateProfileSection("Test", sr::testing::runState().PaletteIniPath))
            if (e.rfind("Path_", 0) == 0)
                out.push_back(e.substr(5));
        return out;
    }
    std::string Caption(int slot) { return Button(slot)->Caption().toStdString(); }

    mainwindow::ModifierState editModifiers;
    // What the editing commands are handed: the fixture's own objects, the engine's values and the paths.
    editing::EditContext edit{*freshGrid,          theme,         editModifiers,           gridMidi,
                              engineShared->state, *paletteState, sr::testing::runState(), freshMainValues,
                              *engineShared};
    EditGridLinks editLinks{edit}; // a test that routes more of the grid's calls installs its own over it
    const std::string& clipboard = editLinks.clipboard;
    FormButtons buttons{*engineShared, theme, paletteState->looks};
    audio::SlotButtonView* buttonsBefore = nullptr;
    TestToggleLinks toggleLinks;
};

} // namespace sr::testing

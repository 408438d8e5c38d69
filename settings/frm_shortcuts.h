#pragma once
// frmShortcuts, the list of keyboard shortcuts: key caps with a description beside each in a scrolled list,
// and a button that opens the manual. It only lists the keys; the main window and the settings dialog
// handle them. Loaded once at start, then only shown and hidden, so its scroll position stays from one
// showing to the next. Every key pressed in it is swallowed; F1 opens the manual and Esc hides it.
//
// Thread contract: user-interface thread only.
#include <QPointer>
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/uc_scrollbar.h"

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config

namespace sr::settings {

class frmShortcuts : public ui::Form {
public:
    frmShortcuts();

    ui::PictureBox *picIntContainer = nullptr, *picIntFrame = nullptr;
    ui::ucScrollbar* ucScrollbarV = nullptr;
    ui::lvButtons_H *btHelp = nullptr, *btOK = nullptr;

    void btHelp_Click();
    void btOK_Click();
    void ucScrollbarV_Change();

    // The number of rows of the list (row 27 is never shown).
    static constexpr int kRows = 28;

    // The run state (the manual is in its program folder) and the main window (none before it exists)
    // the command that showed the window handed it.
    void hand(const config::RunState& run, QWidget* main) {
        m_run = &run;
        m_main = main;
    }

protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void openManual();
    const config::RunState* m_run = nullptr;
    QPointer<QWidget> m_main;
};

// The one window, created and loaded (hidden) on first use.
frmShortcuts& Shortcuts();

// The main window's F1 and the settings dialog's Help: shown without blocking, owned by the main window
// `main`, top-most by AlwaysOnTop (the console top-most again after it), with the focus.
void ShowShortcutList(const config::Settings& settings, const config::RunState& run, QWidget* main);

// The manual, an HTML page opened in the desktop's browser: the program folder, "Stingrack", the language's
// manual suffix and ".html". A suffix that holds anything but letters, digits, "_" and "-" is left out.
std::string ManualPath(const std::string& programFolder, const std::string& suffix);

} // namespace sr::settings

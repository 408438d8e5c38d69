#pragma once
// frmMinViewElmts, the minimal-view element editor: a small borderless window with one toggle per
// element of the minimal view's strip. Switching a toggle off hides its element; dragging a toggle into
// another gap of the row changes the order (only while the editor was opened from the settings dialog
// and that dialog was not closed since). Every change reaches the main window's layout at once and
// lives in the settings MVHideElmts and MVElmtsOrder. Loaded on first use from the saved settings,
// then only shown and hidden. UI thread only.
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/timer.h"

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

struct MainValues;

class frmMinViewElmts : public ui::Form {
public:
    // `settings`: what it loads its toggles and order from and stores them in; `values`: the main window's,
    // whose hidden list it rebuilds. Both handed by the command that makes or shows it.
    frmMinViewElmts(config::Settings& settings, MainValues& values);
    void hand(config::Settings& settings, MainValues& values) {
        m_settings = &settings;
        m_values = &values;
    }

    ui::lvButtons_H* element(int bit) const { return get<ui::lvButtons_H>(QStringLiteral("ckMVElmt"), bit); }
    ui::lvButtons_H *btReset = nullptr, *btClose = nullptr;
    ui::Shape *Shape1 = nullptr, *shBorder = nullptr;
    ui::Timer TimerReleaseButton{this, 100, false};

    void SetOrder(const std::string& order);
    void MVHideElmts2Array();
    void MVButtons2HideElmts();
    int MVElmtPos(int bit) const;
    std::string MVPos2Order() const;

    void ckMVElmt_MouseDown(int bit);
    void ckMVElmt_MouseMove(int bit, float x);
    void ckMVElmt_MouseUp(int bit);
    void btReset_Click();
    void btClose_Click();

    // Drag state.
    bool DragOn = false;
    int DragLeft = 0, DragFromPos = 0, DragElmt = 0, DropPos = 0;
    std::string CurOrder;

protected:
    void Form_Load() override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    config::Settings* m_settings;
    MainValues* m_values;
};

// The one window, made on first use from `settings` and handed them and the main window's `values`.
frmMinViewElmts& MinViewElmts(config::Settings& settings, MainValues& values);

// True while the editor was opened from the settings dialog (its OK action clears it).
inline bool MVElmtsEditing = false;

// Whether an element's toggle is on (shown in minimal view); the mask of all that are.
bool MVElementOn(config::Settings& settings, MainValues& values, int bit);
int MVWantedMask(config::Settings& settings, MainValues& values);

// The settings dialog's button: centred on the settings window at `top` (twips), owned by it, storing in
// the dialog's `settings`.
void ShowMinViewEditor(QWidget* owner, config::Settings& settings, MainValues& values, double ownerLeft,
                       double top);
void HideMinViewEditor();

} // namespace sr::mainwindow

/*
 * Builds a test main window in its constructor from static name and caption tables, then reads the
 * texts back as strings. Each control starts with a known caption, so a test can tell a written
 * text from an untouched one. Controls named in the refusing set go through swapped(), which puts
 * a bare widget under the same name. Reading goes by name and, for arrays, index, whatever the
 * control's type.
 */
#pragma once
// A window named frmMain with the controls and context-menu entries whose texts the main window's block
// writes, under their design-time captions. Any control can be swapped for a plain widget that takes no
// caption, to make a write fail.
#include <QString>
#include <set>

#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/text_box.h"

namespace sr::language::testing {

// Name first, starting caption second. Tests expect some of these captions back when no text is
// read: without mmnuASDir, mnuASDir must still say "Open Audio_Sample".
inline constexpr const char* kMenuEntries[][2] = {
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

inline constexpr const char* kLabels[][2] = {
    {"lblL", "L"},
    {"lblR", "R"},
    {"PalNameCar", ""},
    {"lblMinute", "Minute:"},
    {"lblSecond", "Second:"},
    {"lblDelay", "Jingle delay (s):"},
    {"lblRemLoc", "Remote location URL:"},
    {"lblVoleLive", "Volume"},
};

inline constexpr const char* kButtons[][2] = {
    {"ckAssign", "Load a jingle"},
    {"btSave", "Save current palette"},
    {"btDelPal", "Delete current palette"},
    {"btNew", "New palette"},
    {"ckTmAnn", "Time announce"},
    {"b_tmAnJin", "Jingle to play after..."},
    {"ckTmAnnAM", "Auto mix"},
    {"b_tmAnJinAM", "Auto mix"},
    {"ckPlayStream", "Play ext. source"},
    {"ckMixByTa", "Auto mix by Time announce"},
    {"btRemUrl", "Remove remote location"},
    {"ckPlayStopI", "Play / Stop"},
    {"ckAutoRepI", "Auto repeat"},
    {"ckTouchI", "Touch play"},
    {"ckNoStopI", "No stop"},
    {"ckLoopI", "Loop / Sequential mode"},
    {"ckFXI", "Effects"},
    {"ckColorI", "Colour"},
    {"btSettings", "Settings"},
    {"btUp", "Previous palette"},
    {"btSearch", "Search a jingle"},
    {"btDn", "Next palette"},
    {"ckAutoRep", "Auto repeat"},
    {"ckTouch", "Touch play"},
    {"ckAutoMix", "Auto mix"},
    {"btStop", "STOP ALL"},
    {"btExit", "Exit"},
    {"btMicPush", "Mic On"},
    {"btMicTO", "Talk Over"},
};

// Indexed by the ckTab index, 0 to 3, so its length must match the constructor's loop bound.
inline constexpr const char* kTabCaptions[] = {"Palettes", "Time announce", "Play stream", "Options"};

class MainFixtureForm : public ui::Form {
public:
    // `refusing`: names whose control is a plain widget without a caption.
    explicit MainFixtureForm(std::set<QString> refusing = {}) : ui::Form(QStringLiteral("frmMain")) {
        ui::MenuItem* popup = menus()->add(QStringLiteral("mnuSR"), QStringLiteral("Button"));
        for (const auto& [name, caption] : kMenuEntries)
            popup->add(QString::fromLatin1(name), QString::fromUtf8(caption));
        for (const auto& [name, caption] : kLabels)
            if (!swapped(refusing, name))
                add<ui::Label>(QString::fromLatin1(name))->setCaption(QString::fromUtf8(caption));
        // The caption is chosen by name inside the loop, so a third name added here would also get
        // "Exclude from Auto mix" unless the choice is extended.
        for (const char* name : {"ckAutoDuckLive", "ckNoAutomixLive"})
            if (!swapped(refusing, name))
                add<ui::CheckBox>(QString::fromLatin1(name))
                    ->setCaption(QString::fromLatin1(name) == "ckAutoDuckLive" ? "Auto-ducking"
                                                                               : "Exclude from Auto mix");
        if (!swapped(refusing, "txtConDisp"))
            add<ui::TextBox>(QStringLiteral("txtConDisp"))->setText(QStringLiteral("Not connected"));
        for (const auto& [name, caption] : kButtons)
            if (!swapped(refusing, name))
                add<ui::lvButtons_H>(QString::fromLatin1(name))->setCaption(QString::fromUtf8(caption));
        // The four tabs share one name and differ by index. They do not pass through swapped(), so
        // listing ckTab in the refusing set has no effect.
        for (int n = 0; n < 4; ++n)
            add<ui::lvButtons_H>(QStringLiteral("ckTab"), n)
                ->setCaption(QString::fromLatin1(kTabCaptions[n]));
    }

    QString text(const char* name, int index = -1) const {
        QWidget* w = control(QString::fromLatin1(name), index);
        if (auto* b = dynamic_cast<ui::lvButtons_H*>(w))
            return b->Caption();
        if (auto* l = dynamic_cast<ui::Label*>(w))
            return l->Caption();
        if (auto* c = dynamic_cast<ui::CheckBox*>(w))
            return c->Caption();
        if (auto* t = dynamic_cast<ui::TextBox*>(w))
            return t->Text();
        return QStringLiteral("<none>");
    }
    std::string textOf(const char* name, int index = -1) const { return text(name, index).toStdString(); }
    std::string menuText(const char* name) {
        return menu(QString::fromLatin1(name))->Caption().toStdString();
    }
    ui::lvButtons_H* button(const char* name) { return get<ui::lvButtons_H>(QString::fromLatin1(name)); }

private:
    // Returns true after it has already added the plain widget, so the caller must skip its own
    // add or the window would hold two controls under one name.
    bool swapped(const std::set<QString>& refusing, const char* name) {
        if (!refusing.count(QString::fromLatin1(name)))
            return false;
        add<QWidget>(QString::fromLatin1(name));
        return true;
    }
};

} // namespace sr::language::testing

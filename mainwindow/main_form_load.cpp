/*
 * Gives the main window its start-up look. MainFormLoad needs the window's control members to be
 * set: it installs the fonts first, then dresses the glyph labels, then sizes and places the
 * remaining controls. Symbol controls of other windows come from a table of names, which
 * ApplySymbolFonts looks up among the top-level windows, so a window not yet created is passed
 * over. The load also sizes the start-up cover; showing and hiding it later leaves that size
 * alone.
 */
#include "mainwindow/main_form_load.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "core/program_folder.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_design.h"
#include "mainwindow/minimal_strip.h"
#include "mainwindow/private_fonts.h"
#include "mainwindow/size_grips.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/window_place.h"
#include "platform/ui/geometry.h"
#include "platform/ui/twips.h"

namespace sr::mainwindow {
namespace {

// Finds a window by its object name without creating it; nullptr when none matches. The cast skips
// top-level widgets that are not forms.
ui::Form* loadedWindow(const std::string& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<ui::Form*>(w); f && f->objectName().toStdString() == name)
            return f;
    return nullptr;
}

// A null control is passed over, so a row may name one the window lacks. The plain style applies
// to buttons, the caption to buttons and labels; other widgets take just the font and the hiding.
// With `hide` false the visibility stays as it was.
void applySymbol(QWidget* c, double points, const char* caption, bool plain, bool hide) {
    if (!c)
        return;
    // Starts from a copy of the control's own font, so its weight and other traits survive the
    // change of face.
    QFont q = c->font();
    q.setFamily(kIconFace);
    if (points > 0)
        q.setPointSizeF(points);
    c->setFont(q);
    if (auto* b = dynamic_cast<ui::lvButtons_H*>(c)) {
        if (plain)
            b->setFontStyle(0);
        if (caption)
            b->setCaption(QString::fromLatin1(caption));
    } else if (auto* l = dynamic_cast<ui::Label*>(c); l && caption)
        l->setCaption(QString::fromLatin1(caption));
    if (hide)
        c->setVisible(false);
}

// The main window's own glyph labels.
void applyMainSymbols(frmMain& f) {
    const MainControls& m = f.fixed;
    struct Symbol {
        QWidget* control;
        double points;
        const char* caption;
        bool hide;
    } const symbols[] = {
        {m.lblVUSrc, 12, nullptr, false},       {m.lblTa, 23, "c", true},
        {m.lblClock[0], 23, "g", false},        {m.lblErr, 20, nullptr, false},
        {m.lblMIDIIcon, 10, "k", false},        {m.lblPlayMode[0], 12, nullptr, false},
        {m.lblPlayMode[1], 12, nullptr, false}, {f.groups[0].lblPlaylist, 10, nullptr, false}};
    for (const Symbol& s : symbols)
        applySymbol(s.control, s.points, s.caption, false, s.hide);
}

} // namespace

const std::vector<SymbolControl>& symbolControls() {
    // The ckMVElmt rows use the powers of two from 1 to 128 as indexes. A row such as btKbBack,
    // with 0 points, a null caption and plain set, changes the face and the caption style but
    // keeps size and text.
    static const std::vector<SymbolControl> table = {
        {"frmSett", "lblMIDIIcon", 0, 20, nullptr, false, false},
        {"frmSett", "btColPJCopy", -1, 14, nullptr, false, false},
        {"frmSett", "btJRemLevColBgCopy", -1, 14, nullptr, false, false},
        {"frmSett", "btVUPos", 1, 12, nullptr, false, false},
        {"frmSett", "btMVButtons", -1, 14, nullptr, false, false},
        {"frmSett", "btRecallSRP", -1, 12, nullptr, false, false},
        {"frmFX", "PlayFromStart", -1, 20, nullptr, false, false},
        {"frmFX", "PlayFromLoopIn", -1, 20, nullptr, false, false},
        {"frmFX", "TestLoopOut", -1, 18, nullptr, false, false},
        {"frmMIDIScroll", "lblAntiClockw", -1, 15, nullptr, false, false},
        {"frmMIDIScroll", "lblClockw", -1, 15, nullptr, false, false},
        {"frmSearchJing", "btKbBack", -1, 0, nullptr, true, false},
        {"frmSearchJing", "btKbRestore", -1, 0, nullptr, true, false},
        {"frmSearchJing", "btKbGo", -1, 0, nullptr, true, false},
        {"frmSearchJing", "btKbUp", -1, 0, nullptr, true, false},
        {"frmSearchJing", "btKbDn", -1, 0, nullptr, true, false},
        {"frmSearchJing", "btKbUpPal", -1, 0, nullptr, true, false},
        {"frmSearchJing", "btKbDnPal", -1, 0, nullptr, true, false},
        {"frmMinViewElmts", "ckMVElmt", 1, 30, nullptr, true, false},
        {"frmMinViewElmts", "ckMVElmt", 2, 30, nullptr, true, false},
        {"frmMinViewElmts", "ckMVElmt", 4, 30, nullptr, true, false},
        {"frmMinViewElmts", "ckMVElmt", 8, 30, nullptr, true, false},
        {"frmMinViewElmts", "ckMVElmt", 16, 30, nullptr, true, false},
        {"frmMinViewElmts", "ckMVElmt", 32, 30, nullptr, true, false},
        {"frmMinViewElmts", "ckMVElmt", 64, 30, nullptr, true, false},
        {"frmMinViewElmts", "ckMVElmt", 128, 30, nullptr, true, false},
    };
    return table;
}

void ApplySymbolFonts(const std::string& window) {
    ui::Form* f = loadedWindow(window);
    if (!f)
        return;
    for (const SymbolControl& s : symbolControls()) {
        if (window != s.window)
            continue;
        applySymbol(f->control(QString::fromLatin1(s.name), s.index), s.points, s.caption, s.plain, s.hide);
    }
}

void MainFormLoad(frmMain& f) {
    // The private fonts serve the glyph captions; the stored face names get their Linux substitutes.
    // The window loads at its first use, before its opener can hand it the run state: the program folder
    // is core's.
    LoadPrivateFonts(programFolder());
    InstallFontSubstitutes();
    ApplyGlyphFonts(f);
    applyMainSymbols(f);
    // frmMinViewElmts has rows in the table but is not in this list; they take effect when
    // ApplySymbolFonts is called with its name.
    for (const char* window : {"frmSett", "frmFX", "frmMIDIScroll", "frmSearchJing"})
        ApplySymbolFonts(window);

    // The list marker template, copied to every slot's group.
    if (auto* marker = f.groups[0].picPlaylist) {
        marker->setBorderStyle(0);
        ui::geometry::setWidth(marker, 150);
        ui::geometry::setHeight(marker, 150);
    }
    if (auto* mark = f.groups[0].lblPlaylist)
        ui::geometry::setTop(mark, -30);

    // The strip's hidden width carriers, one per optional element (1 is in the design).
    for (std::size_t i = 1; i < kStripBits.size(); ++i)
        if (!f.fixed.MinBt[i])
            f.fixed.MinBt[i] = f.loadElement<ui::lvButtons_H>("MinBt", kStripBits[i]);

    if (auto* palette = f.fixed.txtDisPal)
        palette->setCaption(QString());

    // The cover spans the whole screen, so that no size the window takes during start-up shows through.
    if (auto* mask = f.fixed.picMask) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen the cover falls back to 1920 by 1080.
        const QSize size = screen ? screen->geometry().size() : QSize(1920, 1080);
        mask->setGeometry(0, 0, size.width(), size.height());
    }

    SetMinSize(&f, MainMinWidth, MainMinHeight);

    // The loop, sequence and effects indicators of the jingle-after-announcement button.
    if (auto* ta = f.fixed.b_tmAnJin) {
        // The loop and sequence lamps share one place; the effects lamp keeps its own left and
        // takes just the common top below. For a button at Left 1200 and Top 300, the first two
        // land at 1260, 360 and the third at top 360.
        for (auto* p : {f.fixed.loop_LEDtmAnJin, f.fixed.seq_LEDtmAnJin})
            if (p)
                ui::geometry::setLeft(p, ta->Left() + 60);
        for (auto* p : {f.fixed.fx_LEDtmAnJin, f.fixed.loop_LEDtmAnJin, f.fixed.seq_LEDtmAnJin})
            if (p)
                ui::geometry::setTop(p, ta->Top() + 60);
    }
    InstallWindowFrame(f);
}

void ShowStartupCover() {
    frmMain& f = MainForm();
    if (auto* mask = f.fixed.picMask) {
        // Colour and stacking are set before the cover becomes visible, so that it does not appear
        // first in another colour or beneath the controls.
        mask->setBackColor(f.theme().ThemeBackColor);
        mask->raise();
        mask->setVisible(true);
    }
}

void HideStartupCover() {
    if (auto* mask = MainForm().fixed.picMask)
        mask->setVisible(false);
}

} // namespace sr::mainwindow

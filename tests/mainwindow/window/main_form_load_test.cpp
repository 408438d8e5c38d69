// The main window's load: the strip's members, the list-marker template, the emptied palette line, the
// start-up cover over the whole screen, the minimum size, the indicators of the jingle-after-announcement
// button, and the symbol fonts of its glyph labels and of another window's buttons.
#include "mainwindow/main_form_load.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <cstring>
#include <set>
#include <type_traits>

#include "mainwindow/theme_state.h"
#include "mainwindow/window_place.h"
#include "platform/ui/colour.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/lv_button.h"
#include "tests/mainwindow/window/window_fixture.h"

using namespace sr;
using namespace sr::mainwindow;

class MainFormLoadTest : public sr::mainwindow::testing::WindowTest {};

TEST_F(MainFormLoadTest, TheLoadStepsPrepareWhatTheLayoutAndStartUpRelyOn) {
    showMainWindow();
    frmMain& f = MainForm();
    for (int bit : {1, 2, 4, 8, 16, 32, 64, 128})
        EXPECT_NE(f.control("MinBt", bit), nullptr) << bit;

    auto* marker = f.picture("picPlaylist", 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->BorderStyle(), 0);
    EXPECT_EQ(ui::geometry::width(marker), 150);
    EXPECT_EQ(ui::geometry::height(marker), 150);
    EXPECT_EQ(ui::geometry::top(f.label("lblPlaylist", 0)), -30);
    EXPECT_EQ(f.label("lblPlaylist", 0)->font().family(), kIconFace);
    EXPECT_EQ(f.label("lblPlaylist", 0)->font().pointSizeF(), 10);
    EXPECT_EQ(f.label("lblVUSrc")->font().family(), kIconFace);
    EXPECT_EQ(f.label("lblVUSrc")->font().pointSizeF(), 12);
    EXPECT_TRUE(f.label("txtDisPal")->Caption().isEmpty());
    EXPECT_EQ(f.minimumSize(), QSize(MainMinWidth, MainMinHeight));

    auto* ta = f.get<ui::lvButtons_H>("b_tmAnJin");
    ASSERT_NE(ta, nullptr);
    for (const char* led : {"loop_LEDtmAnJin", "seq_LEDtmAnJin"}) {
        ASSERT_NE(f.picture(led), nullptr) << led;
        EXPECT_EQ(ui::geometry::left(f.picture(led)), ta->Left() + 60) << led;
    }
    for (const char* led : {"fx_LEDtmAnJin", "loop_LEDtmAnJin", "seq_LEDtmAnJin"})
        EXPECT_EQ(ui::geometry::top(f.picture(led)), ta->Top() + 60) << led;

    // The cover: hidden until start-up shows the window, then over everything in the theme colour.
    auto* mask = f.picture("picMask");
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->isVisible());
    EXPECT_EQ(mask->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(mask->size(), QGuiApplication::primaryScreen()->geometry().size());
    {
        theme.ThemeBackColor = 0x202020;
        ShowStartupCover();
        EXPECT_TRUE(mask->isVisible());
        EXPECT_EQ(ui::controlBackColor(mask).value(), 0x202020);
        EXPECT_EQ(f.childAt(500, 360), mask) << "the cover lies above every control";
        HideStartupCover();
        EXPECT_FALSE(mask->isVisible());
    }

    // A second load creates nothing.
    const std::size_t before = f.controls().size();
    MainFormLoad(f);
    EXPECT_EQ(f.controls().size(), before);
}

// Every fixed control the window's members name is made by its design, each one its own: a control left out
// of the design but kept as a member would be passed over by every caller.
TEST_F(MainFormLoadTest, TheDesignMakesEveryFixedControl) {
    static_assert(std::is_standard_layout_v<MainControls> && sizeof(MainControls) % sizeof(void*) == 0,
                  "the fixed controls are pointers and arrays of pointers only");
    constexpr std::size_t kCount = sizeof(MainControls) / sizeof(void*);
    std::array<void*, kCount> pointers{};
    std::memcpy(pointers.data(), &MainForm().fixed, sizeof(MainControls));
    std::set<void*> seen;
    for (std::size_t i = 0; i < kCount; ++i) {
        EXPECT_NE(pointers[i], nullptr) << "member " << i << " of MainControls is never made";
        EXPECT_TRUE(seen.insert(pointers[i]).second) << "member " << i << " repeats another";
    }
}

TEST_F(MainFormLoadTest, SymbolButtonsOfAnotherLoadedWindowTakeTheIconFont) {
    ui::Form search(QStringLiteral("frmSearchJing"));
    auto* back = search.add<ui::lvButtons_H>("btKbBack");
    back->setFontStyle(2);
    ui::Form settings(QStringLiteral("frmSett"));
    auto* copy = settings.add<ui::lvButtons_H>("btColPJCopy");
    auto* position = settings.add<ui::lvButtons_H>("btVUPos", 1);
    search.show();
    settings.show();
    ApplySymbolFonts("frmSearchJing");
    ApplySymbolFonts("frmSett");
    EXPECT_EQ(back->font().family(), kIconFace);
    EXPECT_EQ(back->FontStyle(), 0) << "caption style plain";
    EXPECT_EQ(copy->font().family(), kIconFace);
    EXPECT_EQ(copy->font().pointSizeF(), 14);
    EXPECT_EQ(position->font().pointSizeF(), 12);
    ApplySymbolFonts("frmNotLoaded");
}

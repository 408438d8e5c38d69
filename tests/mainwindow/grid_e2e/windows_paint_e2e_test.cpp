// The real player under Xvfb: the windows it opens after its main window (a question box, a button's
// context menu) show their contents on the screen, read from the display's framebuffer: each area holds
// text on a background, not one solid colour.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

TEST(WindowsPaintEndToEnd, AQuestionBoxAndAButtonMenuShowTheirContents) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(
        folder, {{"palette.ini", "[Morning]\r\nPath_0=ten.wav\r\n"},
                 {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    run("/usr/bin/sox",
        {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/ten.wav", "synth", "2", "sine", "440"});

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("ten"); }))
        << "button 0 never showed its jingle";
    expectPainted(
        player, "main window", [&] { return player.windowOf("description", "btExit"); },
        "windows_paint_main.png");

    // The question of New palette, answered No.
    QImage before = screenshot(player.display());
    ASSERT_TRUE(player.click("description", "btNew"));
    ASSERT_TRUE(waitFor(5000, [&] { return player.centre("name", "Yes").has_value(); })) << "no question";
    expectPainted(
        player, "question", [&] { return player.windowOf("name", "Yes"); }, "windows_paint_question.png",
        before);
    ASSERT_TRUE(player.click("name", "No"));
    ASSERT_TRUE(waitFor(5000, [&] { return !player.centre("name", "Yes").has_value(); }));

    // The context menu of a button with a jingle, closed with Esc.
    before = stillScreen(player);
    ASSERT_TRUE(player.click("description", "b_jingle(0)", 3));
    expectPainted(
        player, "button menu", [&] { return player.otherWindow(); }, "windows_paint_menu.png", before);
    player.key("Escape");
    ASSERT_TRUE(waitFor(5000, [&] { return !player.otherWindow().has_value(); })) << "the menu stayed";

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000)) << "Exit did not close the program";
}

// Twips and colour conversions at the toolkit's edge, captions with access keys, key codes.
#include "platform/ui/caption.h"
#include "platform/ui/colour.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace sr::ui;

namespace {
// Pins the conversions between the toolkit's units and Qt's with tables of inputs and expected
// results. DpiGuard sets the process-wide DPI override for one scope and clears it on the way out,
// so a failed assert cannot leave a test's DPI behind. It resets to 0 and not to the earlier
// value, so guards must not be nested. The geometry tests depend on it, as their numbers hold only
// at 15 twips per pixel.
struct DpiGuard {
    explicit DpiGuard(double dpi) { setLogicalDpiOverride(dpi); }
    ~DpiGuard() { setLogicalDpiOverride(0); }
};
} // namespace

TEST(Twips, FifteenPerPixelAt96DpiAndScaledAtOtherDpi) {
    struct Case {
        double dpi;
        double twips;
        double tpp;
        int pixels;
    };
    // An inch is 1440 twips, so 120 dpi gives 12 per pixel and 144 dpi gives 10. 3285 / 12 =
    // 273.75 rounds to 274, and 15 / 10 = 1.5 goes to the even 2.
    const Case cases[] = {
        {96, 1440, 15, 96},
        {96, 3285, 15, 219},
        {96, 22.5, 15, 2}, // 1.5 px: halves go to the even
                           // pixel
        {96, 37.5, 15, 2},
        {96, -75000, 15, -5000}, // 2.5 px -> 2; the hidden-tab offset
        {120, 1440, 12, 120},
        {120, 3285, 12, 274},
        {144, 1440, 10, 144},
        {144, 15, 10, 2},
    };
    for (const Case& c : cases) {
        // Declared inside the loop body, so each case's override is gone before the next one is
        // set.
        DpiGuard g(c.dpi);
        EXPECT_DOUBLE_EQ(TwipsPerPixel(), c.tpp) << c.dpi;
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.dpi << " dpi, " << c.twips << " twips";
    }
    DpiGuard g(120);
    // 274 * 12 = 3288, not the 3285 that gave 274 pixels above: a trip through pixels loses the
    // rounding.
    EXPECT_DOUBLE_EQ(pixelsToTwips(274), 3288);
}

TEST(Twips, ScreenDpiIsUsedWithoutOverride) {
    setLogicalDpiOverride(0);
    const double tpp = TwipsPerPixel();
    EXPECT_GT(tpp, 0);
    EXPECT_DOUBLE_EQ(tpp * QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 1440.0);
}

TEST(Twips, RoundHalfEven) {
    // Exact halves go to the even neighbour, so 109.5 and 110.5 both give 110; other values go to
    // the nearest whole number.
    EXPECT_EQ(roundHalfEven(109.5), 110);
    EXPECT_EQ(roundHalfEven(110.5), 110);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(-3.5), -4);
    EXPECT_EQ(roundHalfEven(111.69), 112);
    EXPECT_EQ(roundHalfEven(7.49), 7);
}

TEST(Geometry, ReadsBackTheTwipsWrittenUntilSomethingElseMovesTheWidget) {
    DpiGuard g(96);
    QWidget parent;
    QWidget* w = new QWidget(&parent);
    // At 15 twips per pixel, 100 is 6.67 and becomes 7, 50 is 3.33 and becomes 3, 1000 becomes 67
    // and 307 becomes 20.
    geometry::move(w, 100, 50, 1000, 307);
    EXPECT_EQ(w->geometry(), QRect(7, 3, 67, 20));
    // Worked out from the pixels this would be 7 * 15 = 105, so the written twips must be
    // remembered beside the geometry.
    EXPECT_DOUBLE_EQ(geometry::left(w), 100);
    EXPECT_DOUBLE_EQ(geometry::top(w), 50);
    EXPECT_DOUBLE_EQ(geometry::width(w), 1000);
    EXPECT_DOUBLE_EQ(geometry::height(w), 307);
    // Each coordinate is judged by itself: x changed and reads 10 * 15 = 150, while y is still 3
    // pixels and keeps its 50.
    w->move(10, 3); // moved by pixels: left now reads the pixel value, top keeps its twips
    EXPECT_DOUBLE_EQ(geometry::left(w), 150);
    EXPECT_DOUBLE_EQ(geometry::top(w), 50);
}

TEST(Geometry, ReparentedControlStaysVisibleAndKeepsItsPlace) {
    DpiGuard g(96);
    QWidget a, b;
    a.resize(200, 200);
    b.resize(200, 200);
    a.show();
    b.show();
    QWidget* w = new QWidget(&a);
    geometry::move(w, 300, 450, 600, 600);
    w->show();
    // Qt hides a widget when its parent changes, so setContainer has to show it again.
    geometry::setContainer(w, &b);
    EXPECT_EQ(w->parentWidget(), &b);
    EXPECT_FALSE(w->isHidden());
    EXPECT_TRUE(w->isVisible());
    EXPECT_DOUBLE_EQ(geometry::left(w), 300);

    QWidget* hidden = new QWidget(&a);
    // Hidden on purpose before the move, so showing it again afterwards would be wrong here.
    hidden->hide();
    geometry::setContainer(hidden, &b);
    EXPECT_TRUE(hidden->isHidden()); // a hidden control stays hidden
}

TEST(Colour, BlueGreenRedOrderWithRedInTheLowByte) {
    EXPECT_EQ(RGB(255, 0, 0), 0x0000FF);
    // Red 0x12 sits in the low byte and blue 0x56 in the high one, the reverse of the usual web
    // notation.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
    const QColor c = toQColor(0x563412);
    EXPECT_EQ(c.red(), 0x12);
    EXPECT_EQ(c.green(), 0x34);
    EXPECT_EQ(c.blue(), 0x56);
    EXPECT_EQ(fromQColor(QColor(0xFF, 0x80, 0x00)), 0x0080FF);
    EXPECT_EQ(fromQColor(toQColor(16744448)), 16744448); // 0xFF8000, the meters' blue
    EXPECT_EQ(redOf(16744448), 0x00);
    EXPECT_EQ(blueOf(16744448), 0xFF);
}

TEST(Colour, SystemButtonFaceResolvesAgainstThePalette) {
    // The top bit is set, so the value is compared as unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(vbButtonFace), 0x8000000Fu);
    EXPECT_TRUE(isSystemColour(vbButtonFace));
    EXPECT_FALSE(isSystemColour(0xFFFFFF));
    EXPECT_EQ(toQColor(vbButtonFace), QApplication::palette().color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(resolveColour(vbButtonFace), fromQColor(QApplication::palette().color(QPalette::Button)));
    // A plain colour passes through unchanged; only system codes are looked up in the palette.
    EXPECT_EQ(resolveColour(0x00123456), 0x00123456);
}

TEST(Caption, AccessKeysAndDoubledAmpersands) {
    struct Case {
        const char* caption;
        bool keys;
        const char* shown;
        char key;
    };
    // A doubled ampersand shows as one in both modes. In "&&&x" the first two give the shown "&"
    // and the third marks x, reported in upper case. A key of 0 stands for no access key.
    const Case cases[] = {
        {"A && B", true, "A & B", 0},
        {"A && B", false, "A & B", 0},
        {"Rock & Roll", false, "Rock & Roll", 0}, // a file name never becomes a shortcut
        {"Rock & Roll", true, "Rock  Roll", 0},   // "&" before a blank takes no key
        {"&Help", true, "Help", 'H'},
        {"&Help", false, "&Help", 0},
        {" Display && MIDI ", true, " Display & MIDI ", 0},
        {"&&&x", true, "&x", 'X'},
        {"end&", true, "end", 0},
    };
    for (const Case& c : cases) {
        const CaptionText t = parseCaption(QString::fromUtf8(c.caption), c.keys);
        EXPECT_EQ(t.text, QString::fromUtf8(c.shown)) << c.caption;
        EXPECT_EQ(t.accessKey, c.key ? QChar(c.key) : QChar()) << c.caption;
    }
    // CR LF must count as one break; replacing CR and LF one by one would give an empty line after
    // "a".
    EXPECT_EQ(normaliseLineBreaks(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
}

TEST(Keys, QtKeysMapToTheToolkitKeyCodes) {
    EXPECT_EQ(vbKeyCode(Qt::Key_Space), 32);
    EXPECT_EQ(vbKeyCode(Qt::Key_A), 65);
    EXPECT_EQ(vbKeyCode(Qt::Key_F2), 113);
    EXPECT_EQ(vbKeyCode(Qt::Key_F10), 121);
    EXPECT_EQ(vbKeyCode(Qt::Key_Escape), 27);
    EXPECT_EQ(vbKeyCode(Qt::Key_Return), 13);
    // Qt uses the same key value for both 5 keys, so the second argument tells the number pad's,
    // 101, from the one in the main row, 53.
    EXPECT_EQ(vbKeyCode(Qt::Key_5, true), 101);
    EXPECT_EQ(vbKeyCode(Qt::Key_Plus, true), 107);
    EXPECT_EQ(vbKeyCode(Qt::Key_Delete), 46);
    // Goes to the Qt key and back for the editing keys, the arrows and the ends of the letter,
    // digit and function key ranges.
    for (int vb : {8, 9, 13, 27, 32, 37, 40, 46, 65, 90, 48, 57, 112, 123})
        EXPECT_EQ(vbKeyCode(qtKeyOf(vb)), vb) << vb;
}

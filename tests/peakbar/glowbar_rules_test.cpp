// Glowbar properties: clamps, the MaxLevel cascade, ignored system colours, orientation, stored design
// values.
#include "peakbar/glowbar.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace peakbar;

namespace {
// A control as a new instance on a design: InitProperties.
std::unique_ptr<Glowbar> newInstance() {
    auto g = std::make_unique<Glowbar>();
    g->resize(20, 120);
    g->InitProperties();
    return g;
}
} // namespace

// A freshly built control already reports MaxLevel 100; the rest is checked after InitProperties.
// Colours hold red in the low byte, as OLE colours do, so 0x00FFFF is yellow and 0x0000FF red.
TEST(GlowbarRules, InitializeAndInitPropertiesGiveTheDesignDefaults) {
    Glowbar fresh;
    EXPECT_EQ(fresh.MaxLevel(), 100); // Initialize guards the scale before any property is applied
    auto g = newInstance();
    EXPECT_EQ(g->MaxLevel(), 100);
    EXPECT_EQ(g->Level(), 100);
    EXPECT_EQ(g->HiLevel(), 90);
    EXPECT_EQ(g->MidLevel(), 60);
    EXPECT_EQ(g->PeakDelay(), 500);
    EXPECT_TRUE(g->ShowPeak());
    EXPECT_TRUE(g->Border());
    EXPECT_TRUE(g->Gradient());
    EXPECT_FALSE(g->Solid());
    EXPECT_FALSE(g->Horizontal());
    EXPECT_FALSE(g->Reverse());
    EXPECT_EQ(g->BackColor(), 0);
    EXPECT_EQ(g->LowColor(), 0x00FF00);
    EXPECT_EQ(g->MidColor(), 0x00FFFF);
    EXPECT_EQ(g->HiColor(), 0x0000FF);
}

// Each row changes one property on a new instance and then checks all four levels, so a side
// effect on a neighbour shows as well as the clamp itself.
TEST(GlowbarRules, ClampsAndTheMaxLevelCascade) {
    struct Case {
        const char* what;
        int mid, hi, level; // state before (set through the setters on a new instance)
        const char* prop;
        int value;
        int wantMax, wantHi, wantMid, wantLevel;
    };
    // Lowering MaxLevel pulls the others down in turn: with 50, HiLevel 90 becomes 49, MidLevel 60
    // becomes 48 and Level 70 becomes 50. Between HiLevel and MidLevel the one being set gives
    // way, so HiLevel 60 against MidLevel 60 becomes 61.
    const Case cases[] = {
        {"max below 10", 60, 90, 50, "MaxLevel", 5, 10, 9, 8, 10},
        {"max above 10000", 60, 90, 50, "MaxLevel", 20000, 10000, 90, 60, 50},
        {"max 50 pulls hi, mid and level", 60, 90, 70, "MaxLevel", 50, 50, 49, 48, 50},
        {"max equal to hi keeps hi", 60, 90, 50, "MaxLevel", 90, 90, 90, 60, 50},
        {"hi to mid gives mid + 1", 60, 90, 50, "HiLevel", 60, 100, 61, 60, 50},
        {"hi above max gives max", 60, 90, 50, "HiLevel", 500, 100, 100, 60, 50},
        {"mid to hi gives hi - 1", 60, 90, 50, "MidLevel", 90, 100, 90, 89, 50},
        {"mid 0 gives 1", 60, 90, 50, "MidLevel", 0, 100, 90, 1, 50},
        {"mid negative gives 1", 60, 90, 50, "MidLevel", -7, 100, 90, 1, 50},
        {"level above max", 60, 90, 50, "Level", 150, 100, 90, 60, 100},
        {"level negative", 60, 90, 50, "Level", -3, 100, 90, 60, 0},
    };
    for (const Case& c : cases) {
        auto g = newInstance();
        // These starting values lie inside a new instance's limits, so they are stored as given.
        // HiLevel is still 90 at this point, so a row with a MidLevel of 90 would start from 89.
        g->setMidLevel(c.mid);
        g->setHiLevel(c.hi);
        g->setLevel(c.level);
        ASSERT_TRUE(g->SetProperty(QString::fromLatin1(c.prop), c.value)) << c.what;
        EXPECT_EQ(g->MaxLevel(), c.wantMax) << c.what;
        EXPECT_EQ(g->HiLevel(), c.wantHi) << c.what;
        EXPECT_EQ(g->MidLevel(), c.wantMid) << c.what;
        EXPECT_EQ(g->Level(), c.wantLevel) << c.what;
        // Level is no part of this chain: it has its own range from 0 to MaxLevel.
        EXPECT_TRUE(1 <= g->MidLevel() && g->MidLevel() < g->HiLevel() && g->HiLevel() <= g->MaxLevel())
            << c.what;
    }
}

TEST(GlowbarRules, PeakDelayBoundsAndMaxLevelMarksFourProperties) {
    auto g = newInstance();
    // The delay is held to 0 to 5000, both ends included. Naming std::pair in the first entry
    // gives the list its element type, which the bare braces cannot do.
    for (auto [in, want] : {std::pair{-5, 0}, {6000, 5000}, {0, 0}, {5000, 5000}, {250, 250}}) {
        g->setPeakDelay(in);
        EXPECT_EQ(g->PeakDelay(), want) << in;
    }
    std::vector<QString> marked;
    // Connected after the PeakDelay calls, so the list holds only what setMaxLevel signals.
    QObject::connect(g.get(), &Glowbar::PropertyChanged, [&](const QString& n) { marked.push_back(n); });
    g->setMaxLevel(100); // unchanged value: still marks all four
    EXPECT_EQ(marked, (std::vector<QString>{"MaxLevel", "HiLevel", "MidLevel", "Level"}));
}

TEST(GlowbarRules, ASystemColourIsIgnoredForTheZonesButTakenForTheBackground) {
    auto g = newInstance();
    int marks = 0;
    QObject::connect(g.get(), &Glowbar::PropertyChanged, [&](const QString&) { ++marks; });
    // The top bit marks a system colour index instead of an RGB value; as a signed 32-bit number
    // it is negative.
    const std::int32_t buttonFace = static_cast<std::int32_t>(0x8000000F);
    g->setLowColor(buttonFace);
    g->setMidColor(buttonFace);
    g->SetProperty(dispid::HiColor, buttonFace);
    EXPECT_EQ(g->LowColor(), 0x00FF00);
    EXPECT_EQ(g->MidColor(), 0x00FFFF);
    EXPECT_EQ(g->HiColor(), 0x0000FF);
    EXPECT_EQ(marks, 0);
    // 16744448 is 0xFF8000, a plain RGB value with the top bit clear, so it is stored and
    // signalled once.
    g->setLowColor(16744448);
    EXPECT_EQ(g->LowColor(), 16744448);
    EXPECT_EQ(marks, 1);
}

TEST(GlowbarRules, HorizontalExchangesWidthAndHeightOnEverySet) {
    QWidget host;
    auto* g = new Glowbar(&host);
    g->setGeometry(4, 11, 14, 219);
    g->InitProperties();
    g->setHorizontal(true);
    EXPECT_EQ(g->size(), QSize(219, 14));
    EXPECT_TRUE(g->Horizontal());
    g->setHorizontal(true); // same value, exchanged again
    EXPECT_EQ(g->size(), QSize(14, 219));
    EXPECT_EQ(g->pos(), QPoint(4, 11));
    // Each call exchanges once more, 14 x 219 to 219 x 14 and back. The lower-case name must reach
    // the same property, or Horizontal would still be true at the end.
    g->SetProperty("Horizontal", -1);
    g->SetProperty("horizontal", 0);
    EXPECT_EQ(g->size(), QSize(14, 219));
    EXPECT_FALSE(g->Horizontal());
}

TEST(GlowbarRules, DispatchIdentifiersAndBooleansAsMinusOne) {
    auto g = newInstance();
    EXPECT_EQ(Glowbar::dispIdOfName("Level"), 0x68030009);
    EXPECT_EQ(Glowbar::dispIdOfName("border"), 0x68030000);
    EXPECT_EQ(Glowbar::dispIdOfName("Solid"), 0x6803000E);
    EXPECT_EQ(Glowbar::dispIdOfName(""), dispid::Level); // the default member
    EXPECT_EQ(Glowbar::dispIdOfName("Nope"), -1);
    // Booleans come back in the COM manner, -1 for true and 0 for false, so a caller must not
    // compare them with 1.
    EXPECT_EQ(g->GetProperty("ShowPeak").toInt(), -1);
    EXPECT_EQ(g->GetProperty(dispid::Solid).toInt(), 0);
    EXPECT_TRUE(g->SetProperty(dispid::Level, 42));
    EXPECT_EQ(g->GetProperty(dispid::Level).toInt(), 42);
    EXPECT_FALSE(g->SetProperty(0x12345678, 1));
    EXPECT_FALSE(g->GetProperty("Nope").isValid());
}

TEST(GlowbarDesign, ANewInstanceWritesLevelAndMidLevelAndTheAlwaysWrittenFive) {
    auto g = newInstance();
    PropertyBag bag;
    g->WriteProperties(bag);
    // Level 100 and MidLevel 60 differ from 50, the value ReadProperties falls back to for both.
    // MaxLevel 100 and HiLevel 90 equal their fallbacks and stay out, while the last five are
    // there even at their defaults.
    EXPECT_EQ(bag.names(), (std::vector<QString>{"Level", "MidLevel", "Horizontal", "Reverse", "PeakDelay",
                                                 "Gradient", "Solid"}));
    EXPECT_EQ(bag.ReadProperty("Level").toInt(), 100);
    EXPECT_EQ(bag.ReadProperty("MidLevel").toInt(), 60);
    EXPECT_EQ(bag.ReadProperty("PeakDelay").toInt(), 500);
}

TEST(GlowbarDesign, ADesignWithOnlyTheFiveReadsBackTheStoredDefaults) {
    PropertyBag bag;
    bag.WriteProperty("Horizontal", false);
    bag.WriteProperty("Reverse", false);
    bag.WriteProperty("PeakDelay", 500);
    bag.WriteProperty("Gradient", true);
    bag.WriteProperty("Solid", false);
    Glowbar g;
    g.resize(20, 100);
    g.ReadProperties(bag);
    EXPECT_EQ(g.MaxLevel(), 100);
    // An absent Level or MidLevel reads as 50, not as the 100 and 60 of InitProperties. The two
    // sets of defaults must stay apart, or stored designs that leave these names out would load
    // with other levels.
    EXPECT_EQ(g.Level(), 50);
    EXPECT_EQ(g.MidLevel(), 50);
    EXPECT_EQ(g.HiLevel(), 90);
    EXPECT_TRUE(g.ShowPeak());
    EXPECT_TRUE(g.Border());
    EXPECT_EQ(g.LowColor(), 0x00FF00);
    EXPECT_EQ(g.MidColor(), 0x00FFFF);
    EXPECT_EQ(g.HiColor(), 0x0000FF);
    EXPECT_EQ(g.BackColor(), 0);
}

TEST(GlowbarDesign, TheMainWindowMeterDesignRoundTripsThroughSavedText) {
    PropertyBag design;
    design.WriteProperty("MaxLevel", 1000);
    design.WriteProperty("Level", 0);
    design.WriteProperty("MidLevel", 60);
    design.WriteProperty("Border", false);
    design.WriteProperty("Horizontal", false);
    design.WriteProperty("Reverse", false);
    design.WriteProperty("PeakDelay", 100);
    design.WriteProperty("Gradient", true);
    design.WriteProperty("Solid", false);
    // The added lines lack an equals sign, a name and a numeric value in turn; loading must get
    // past them and keep the entries before them.
    const PropertyBag loaded = PropertyBag::load(design.save() + "garbage line\n= 3\nX = not a number\n");
    Glowbar vu;
    vu.resize(14, 219);
    vu.ReadProperties(loaded);
    EXPECT_EQ(vu.MaxLevel(), 1000);
    EXPECT_EQ(vu.Level(), 0);
    EXPECT_EQ(vu.MidLevel(), 60);
    EXPECT_FALSE(vu.Border());
    EXPECT_EQ(vu.PeakDelay(), 100);
    EXPECT_FALSE(vu.Solid());
    PropertyBag again;
    vu.WriteProperties(again);
    // The control must write back just what the design held, so values that were absent, such as
    // HiLevel and the colours, may not turn up in the text.
    EXPECT_EQ(again.save(), PropertyBag::load(design.save()).save());
}

TEST(GlowbarDesign, ReadPropertiesStoresTheLastFiveWithoutClamping) {
    PropertyBag bag;
    bag.WriteProperty("PeakDelay", 9000);
    Glowbar g;
    g.ReadProperties(bag);
    // Loading bypasses the setter's limit, so PeakDelay can exceed 5000 until it is set again;
    // code that uses the delay cannot count on the range.
    EXPECT_EQ(g.PeakDelay(), 9000);
    g.setPeakDelay(9000);
    EXPECT_EQ(g.PeakDelay(), 5000);
}

TEST(GlowbarEvents, MouseEventsCarryButtonShiftAndClientPixelsThenClick) {
    QWidget host;
    auto* g = new Glowbar(&host);
    g->setGeometry(0, 0, 30, 120);
    g->InitProperties(); // with the 3-D border: the client area starts 2 pixels in
    host.show();
    std::vector<std::string> log;
    // The coordinates arrive as floats and are cut to int, so the log reads 10,38 without
    // decimals.
    QObject::connect(g, &Glowbar::MouseDown, [&](int b, int s, float x, float y) {
        log.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(int(x)) +
                      "," + std::to_string(int(y)));
    });
    QObject::connect(g, &Glowbar::MouseUp, [&](int b, int s, float, float) {
        log.push_back("up " + std::to_string(b) + " " + std::to_string(s));
    });
    QObject::connect(g, &Glowbar::Click, [&] { log.push_back("click"); });
    QTest::mouseClick(g, Qt::LeftButton, Qt::ShiftModifier, QPoint(12, 40));
    QTest::mouseClick(g, Qt::RightButton, Qt::NoModifier, QPoint(12, 40));
    // The point 12,40 less the 2-pixel border on each side gives 10,38. Left is button 1 and right
    // is 2, Shift gives 1, and Click follows the release of the left button only.
    EXPECT_EQ(log,
              (std::vector<std::string>{"down 1 1 10,38", "up 1 1", "click", "down 2 0 10,38", "up 2 0"}));
}

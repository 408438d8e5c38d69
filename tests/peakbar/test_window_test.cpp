// A small window as the player builds them: a grid of jingle buttons, a slider and two level meters, rendered
// offscreen and saved as a PNG beside the build (a test artefact for a reviewer to look at).
#include "peakbar/glowbar.h"
#include "platform/ui/colour.h"
#include "platform/ui/form.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using namespace sr::ui;

TEST(TestWindow, GridSliderAndTwoMetersRenderToAPng) {
    setLogicalDpiOverride(96);
    Form window("frmShowcase");
    window.setCaption(QStringLiteral("Stingrack – test window"));
    window.Move(0, 0, 9000, 4200);
    const OleColor faces[] = {0x8080FF, 0x80FFFF, 0x80FF80, 0xFFCC99, vbButtonFace, 0x80C0FF};
    const char* captions[] = {"Intro && Jingle", "Rock & Roll", "Été\r\nSpot 2", "News bed", "", "Weather"};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int i = row * 4 + col;
            auto* b = window.add<lvButtons_H>(QStringLiteral("b_jingle"), i);
            b->setUseMnemonic(false);
            b->Move(900 + col * 1560, 120 + row * 960, 1500, 900);
            b->setBackColor(faces[i % 6]);
            b->setForeColor(faces[i % 6] == 0xFFCC99 ? vbWhite : vbBlack);
            b->setCaption(QString::fromUtf8(captions[i % 6]));
            b->setFontStyle(i == 0 ? 2 : 0);
        }
    }
    auto* slide = window.add<Slider>(QStringLiteral("SlideVol"));
    slide->Move(900, 3060, 6180, 450);
    slide->setMax(100);
    slide->setValue(70);
    slide->setThumbPicture(thumbPicture(110));

    peakbar::PropertyBag design;
    design.WriteProperty("MaxLevel", 1000);
    design.WriteProperty("Level", 0);
    design.WriteProperty("MidLevel", 60);
    design.WriteProperty("Border", false);
    design.WriteProperty("PeakDelay", 100);
    std::vector<peakbar::Glowbar*> meters;
    for (int i = 0; i < 2; ++i) {
        auto* vu = new peakbar::Glowbar(&window);
        setControlName(vu, i == 0 ? QStringLiteral("VuL") : QStringLiteral("VuR"));
        geometry::move(vu, 60 + i * 240, 165, 210, 3285);
        vu->ReadProperties(design);
        vu->setMaxLevel(300);
        vu->setHiLevel(270); // the meters' zones as the window fill sets them: 70 % and 90 %
        vu->setMidLevel(210);
        meters.push_back(vu);
    }
    window.Show();
    meters[0]->setLevel(280); // into the red zone
    meters[0]->setLevel(150); // the marker holds above the bar
    meters[1]->setLevel(120);

    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString dir = QStringLiteral(SR_BIN_DIR "/../artefacts");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/test_window.png");
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_GT(QFileInfo(file).size(), 1000);

    // What a reviewer should see: the first button's face, the lit foot of both meters, dark tops.
    const QPoint inButton(twipsToPixels(900 + 40), twipsToPixels(120 + 40));
    EXPECT_EQ(fromQColor(shot.pixelColor(inButton)), 0x8080FF);
    const QWidget* vuL = window.control("VuL");
    ASSERT_NE(vuL, nullptr);
    // The striped bar's first lit line is one above the foot, at the green end of the blend.
    const QColor foot = shot.pixelColor(vuL->geometry().bottomLeft() + QPoint(3, -1));
    EXPECT_EQ(foot.green(), 255);
    EXPECT_LT(foot.red(), 16);
    EXPECT_EQ(foot.blue(), 0);
    const QPoint top = vuL->geometry().topLeft() + QPoint(3, 1);
    EXPECT_EQ(fromQColor(shot.pixelColor(top)), 0);
    setLogicalDpiOverride(0);
}

/*
 * Checks that the private fonts load and draw real symbols. Each character is drawn into a small
 * image and its dark pixels are counted, since a face can be found by name and still draw nothing.
 * The second test does the same for the display digits and for the stored face names after their
 * substitutes are installed.
 */
#include "mainwindow/private_fonts.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "tests/core/qt_app_env.h"

using namespace sr::mainwindow;

namespace {

// Ink pixels of one character drawn in the face.
int inkOf(const QFont& font, QChar c) {
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, QString(c));
    // Painting has to be finished before the pixels are read.
    p.end();
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += qGray(img.pixel(x, y)) < 128;
    return ink;
}

} // namespace

TEST(MainwindowGlyphs, EveryGlyphOfTheButtonsAndTheStatusIconDrawsASymbol) {
    ASSERT_TRUE(LoadPrivateFonts(SR_BIN_DIR));
    QFont icon(kIconFace);
    icon.setPixelSize(40);
    const QRawFont raw = QRawFont::fromFont(icon);
    // Qt silently falls back to another font when a face is not found; comparing the family name
    // rules that out.
    ASSERT_EQ(raw.familyName(), kIconFace);
    // Strip and panel glyphs, meter positions and sources, minimal-view elements, status icon.
    const QString glyphs = QStringLiteral("tpqmsecdzrvaiuTZVfh?xb");
    // Holds glyph indexes, not characters. Two characters mapped to the same glyph would make the
    // set smaller than the string.
    QSet<quint32> drawings;
    for (QChar c : glyphs) {
        SCOPED_TRACE(QString(c).toStdString());
        EXPECT_TRUE(raw.supportsCharacter(c));
        EXPECT_GT(inkOf(icon, c), 20);
        const auto idx = raw.glyphIndexesForString(QString(c));
        ASSERT_EQ(idx.size(), 1);
        drawings.insert(idx[0]);
    }
    EXPECT_EQ(drawings.size(), glyphs.size()); // each character its own symbol
}

TEST(MainwindowGlyphs, DisplayFaceAndStoredFaceNames) {
    ASSERT_TRUE(LoadPrivateFonts(SR_BIN_DIR));
    QFont display(kDisplayFace);
    display.setPixelSize(30);
    EXPECT_EQ(QRawFont::fromFont(display).familyName(), kDisplayFace);
    for (QChar c : QStringLiteral("0123456789:"))
        EXPECT_GT(inkOf(display, c), 10) << QString(c).toStdString();
    InstallFontSubstitutes();
    for (const char* stored : {"MS Sans Serif", "Arial"}) {
        QFont f{QString(stored)};
        f.setPixelSize(20);
        EXPECT_GT(inkOf(f, 'A'), 10) << stored;
    }
}

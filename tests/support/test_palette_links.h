#pragma once
// The palette files' plain links for a test, installed for its lifetime. A test sets the hooks it
// watches; the others keep the plain behaviour.
#include <functional>
#include <string>

#include "palette/palette_links.h"

namespace sr::testing {

struct TestPaletteLinks : palette::PlainPaletteLinks {
    TestPaletteLinks() { palette::InstallPaletteLinks(this); }
    ~TestPaletteLinks() override {
        if (&palette::paletteLinks() == this)
            palette::InstallPaletteLinks(nullptr);
    }
    TestPaletteLinks(const TestPaletteLinks&) = delete;
    TestPaletteLinks& operator=(const TestPaletteLinks&) = delete;

    std::string StatusGlyph() override {
        return statusGlyphHook ? statusGlyphHook() : PlainPaletteLinks::StatusGlyph();
    }
    void ShowStatusGlyph(const std::string& glyph) override {
        if (showStatusGlyphHook)
            showStatusGlyphHook(glyph);
        else
            PlainPaletteLinks::ShowStatusGlyph(glyph);
    }
    void ShowNotice(const std::string& text) override {
        if (noticeHook)
            noticeHook(text);
        else
            PlainPaletteLinks::ShowNotice(text);
    }
    void DoEvents() override {
        if (doEvents)
            doEvents();
        else
            PlainPaletteLinks::DoEvents();
    }
    std::vector<std::string> ScreenFonts() override {
        return screenFonts ? screenFonts() : PlainPaletteLinks::ScreenFonts();
    }

    std::function<std::string()> statusGlyphHook;
    std::function<void(const std::string&)> showStatusGlyphHook, noticeHook;
    std::function<void()> doEvents;
    std::function<std::vector<std::string>()> screenFonts;
};

} // namespace sr::testing

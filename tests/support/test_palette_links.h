#pragma once
// The palette files' plain links, and the same with hooks a test sets, put into a palette files' state for
// a test's lifetime over the ones before.
#include <functional>
#include <string>
#include <vector>

#include "core/err_log.h"
#include "core/file_utils.h"
#include "palette/palette_links.h"
#include "platform/os/screen_fonts.h"

namespace sr::testing {

// Where no window runs: the glyph and the palette name kept in memory, no selectors, notices to Error.log.
class PlainPaletteLinks : public palette::PaletteLinks {
public:
    explicit PlainPaletteLinks(palette::PaletteFileState& files) : m_files(files) {}
    std::string StatusGlyph() override { return m_statusGlyph; }
    void ShowStatusGlyph(const std::string& glyph) override { m_statusGlyph = glyph; }
    void SetDisplayPaletteName(const std::string& name) override { m_files.displayPaletteName = name; }
    void HideSelectors() override {}
    void DoEvents() override { PumpEvents(); }
    void ShowNotice(const std::string& text) override {
        ErrLog(text, "ShowNotice (tests/support/test_palette_links.h)", true);
    }
    std::string Text(const std::string& key) override { return palette::PaletteText(key); }
    void AddLabelFont(const std::string& name) override {
        palette::InsertLabelFont(m_files.labelFonts, name);
    }
    std::vector<std::string> ScreenFonts() override { return os::ScreenFontNames(); }

private:
    palette::PaletteFileState& m_files;
    std::string m_statusGlyph;
};

// Links held by `files` for the object's lifetime; the ones before come back after it unless another
// took the place since.
template <class Links> class ScopedPaletteLinks : public Links {
public:
    explicit ScopedPaletteLinks(palette::PaletteFileState& files)
        : Links(files), m_files(files), m_before(files.links) {
        files.links = this;
    }
    ~ScopedPaletteLinks() override {
        if (m_files.links == this)
            m_files.links = m_before;
    }
    ScopedPaletteLinks(const ScopedPaletteLinks&) = delete;
    ScopedPaletteLinks& operator=(const ScopedPaletteLinks&) = delete;

private:
    palette::PaletteFileState& m_files;
    palette::PaletteLinks* m_before;
};

struct TestPaletteLinks : ScopedPaletteLinks<PlainPaletteLinks> {
    using ScopedPaletteLinks::ScopedPaletteLinks;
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

#pragma once
// A palette list that remembers what it is told; its refresh lists palette.ini's sections (through
// the palette state's PaletteIni, so that the search index sees the same names) in the list's sorted
// order. Header only: it needs the palette files' headers, so only tests that link them include it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/accents.h"
#include "core/config/run_state.h"
#include "palette/palette_links.h"

namespace sr::test {

class HeadlessPaletteList : public palette::PaletteListView {
public:
    std::vector<std::string> entries;
    int selected = -1;
    int topIndex = 0;
    std::int32_t height = 3000, itemHeight = 300;

    HeadlessPaletteList() = default;
    HeadlessPaletteList(const HeadlessPaletteList&) = delete;
    HeadlessPaletteList& operator=(const HeadlessPaletteList&) = delete;
    ~HeadlessPaletteList() override { Unbind(); }

    // Becomes the list of `files` until it goes; the list bound before comes back.
    void Bind(palette::PaletteFileState& files) {
        if (m_files != nullptr && m_files != &files)
            Unbind();
        if (files.paletteList != this)
            m_before = files.paletteList;
        files.paletteList = this;
        m_files = &files;
    }
    void Unbind() {
        if (m_files != nullptr && m_files->paletteList == this)
            m_files->paletteList = m_before;
    }

    std::string Text() const override { return List(selected); }
    void SetText(const std::string& name) override {
        selected = -1;
        for (int i = 0; i < ListCount(); ++i)
            if (entries[std::size_t(i)] == name) {
                selected = i;
                return;
            }
    }
    int ListIndex() const override { return selected; }
    int ListCount() const override { return int(entries.size()); }
    std::string List(int index) const override {
        return index >= 0 && index < ListCount() ? entries[std::size_t(index)] : std::string();
    }
    std::int32_t Height() const override { return height; }
    std::int32_t ItemHeight() const override { return itemHeight; }
    void SetTopIndex(int row) override { topIndex = row; }
    void Refresh() override {
        const std::string keep = Text();
        entries.clear();
        selected = -1;
        cImpulse& ini = palette::paletteIni(*m_files);
        ini.LoadSectionNames();
        for (std::int32_t i = 1; i <= ini.SectionCount(); ++i)
            entries.push_back(ini.SectionName(i));
        std::stable_sort(entries.begin(), entries.end(),
                         [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });
        SetText(keep);
    }

private:
    palette::PaletteFileState* m_files = nullptr;
    palette::PaletteListView* m_before = nullptr;
};

// A palette list where no window runs: empty, and it takes nothing.
class NoPaletteList : public palette::PaletteListView {
public:
    std::string Text() const override { return {}; }
    void SetText(const std::string&) override {}
    int ListIndex() const override { return -1; }
    int ListCount() const override { return 0; }
    std::string List(int) const override { return {}; }
    std::int32_t Height() const override { return 0; }
    std::int32_t ItemHeight() const override { return 0; }
    void SetTopIndex(int) override {}
    void Refresh() override {}
};

} // namespace sr::test

#pragma once
// Test fixture for the palette files: the engine fixture's program folder and silent device, a status
// icon that remembers its glyph, recorded notices, and helpers that fill slots and read the files.
#include <QDir>
#include <QProcess>
#include <map>
#include <set>

#include "core/file_utils.h"
#include "core/path_utils.h"
#include "core/status_icon.h"
#include "palette/palette_keys.h"
#include "palette/palette_links.h"
#include "palette/palette_state.h"
#include "palette/slot_looks.h"
#include "platform/ini/profile.h"
#include "platform/os/atomic_file.h"
#include "tests/audio/engine_fixture.h"
#include "tests/support/fresh_palette_state.h"
#include "tests/support/headless_palette_list.h"
#include "tests/support/look_reading_buttons.h"
#include "tests/support/test_palette_links.h"

namespace sr::testing {

// The status icon: the glyph ErrDisp and the open put there, and whether it shows.
class RecordingIcon : public StatusIconView {
public:
    std::string glyph;
    bool visible = false;
    void SetStatusCharacter(const std::string& c) override { glyph = c; }
    void SetStatusBackToPlayingColor() override {}
    void SetStatusTooltip(const std::string&) override {}
    void SetStatusVisible(bool v) override { visible = v; }
    void HidePlayModeLabels() override {}
    void StartSaveTimer() override {}
};

using Section = std::vector<std::string>; // "key=value" in file order

class PaletteFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        lookButtons.Bind();
        paletteList.Bind(*paletteState);
        palette::SaveMode.clear();
        palette::JingleMoved = 0;
        SetStatusIconView(&icon);
        links.statusGlyphHook = [this] { return icon.visible ? icon.glyph : std::string(); };
        links.showStatusGlyphHook = [this](const std::string& g) {
            icon.glyph = g;
            icon.visible = !g.empty();
        };
        links.noticeHook = [this](const std::string& text) { notices.push_back(text); };
        links.doEvents = [] {};
        auto& s = sr::testing::TestSettings();
        s.ImportFiles = 0;
        s.CenterLstPal = 0;
        WriteBytes(PalFile(), "");
        WriteBytes(HotFile(), "");
    }
    void TearDown() override {
        sr::os::testing::SetBeforeRenameHook(nullptr);
        SetStatusIconView(nullptr);
        paletteList.Unbind();
        palette::SaveMode.clear();
        lookButtons.Unbind();
        EngineFixture::TearDown();
    }

    std::string PalFile() const { return sr::testing::runState().PaletteIniPath; }
    std::string HotFile() const { return sr::testing::runState().HotJinglesIniPath; }

    // A slot holding `path` with every other field at its default (no stream).
    audio::JingleSlot& Fill(int slot, const std::string& path) {
        audio::JingleSlot& j = J(slot);
        j.Path = path;
        j.Volm = 100;
        paletteState->looks[slot].BTNCol = "vbButtonFace";
        j.BaseFreq = kRate;
        j.FXV = NeutralFXV(kRate);
        j.FadeAttrib.store(audio::kFadeAttribLinear);
        return j;
    }
    static std::string NeutralFXV(int rate) { return "0,0,0,0,0,0,0,0,0," + std::to_string(rate) + ",0"; }

    static Section Entries(const std::string& section, const std::string& file) {
        return ini::GetPrivateProfileSection(section, file);
    }
    // The lines of button `n` in a section, in order.
    static Section ButtonLines(const Section& entries, int n) {
        Section out;
        for (const auto& e : entries) {
            int k = -1;
            if (palette::ParseButtonKey(e.substr(0, e.find('=')), &k) && k == n)
                out.push_back(e);
        }
        return out;
    }

    // Python's configparser view of a file: section -> "key=value" lines in file order.
    static std::map<std::string, Section> ConfigParserView(const std::string& file) {
        static const char* script = R"PY(
import configparser, sys
p = configparser.RawConfigParser(strict=True, interpolation=None, delimiters=('=',))
p.optionxform = str
with open(sys.argv[1], encoding='utf-8') as f:
    p.read_file(f)
out = []
for s in p.sections():
    for k, v in p.items(s):
        out.append(s + '\t' + k + '=' + v)
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)PY";
        QProcess py;
        py.start("/usr/bin/python3", {"-c", script, QString::fromStdString(file)});
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        std::map<std::string, Section> view;
        for (const QByteArray& line : py.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            const int tab = line.indexOf('\t');
            view[line.left(tab).toStdString()].push_back(line.mid(tab + 1).toStdString());
        }
        return view;
    }
    // Our own view of every section of a file, for comparison with configparser's.
    static std::map<std::string, Section> OwnView(const std::string& file) {
        std::map<std::string, Section> view;
        for (const auto& s : ini::GetPrivateProfileSectionNames(file))
            view[s] = Entries(s, file);
        return view;
    }

    RecordingIcon icon;
    std::vector<std::string> notices;
    FreshPaletteFiles paletteState;
    TestPaletteLinks links{*paletteState};
    test::HeadlessPaletteList paletteList;
    LookReadingButtons lookButtons{paletteState->looks};
};

} // namespace sr::testing

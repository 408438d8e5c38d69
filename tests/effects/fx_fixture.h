#pragma once
// The effects editor over the real engine: the silent device on the manual clock with the output
// captured, a program folder with the shipped language file, FXpresets.ini as start-up makes it and
// sr.ini, and test files made by sox.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include "core/config/data_files.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/ini_objects.h"
#include "effects/frm_fx.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "tests/audio/engine_fixture.h"
#include "tests/mainwindow/grid/test_grid_links.h"
#include "tests/support/fresh_palette_state.h"
#include "tests/support/look_reading_buttons.h"
#include "tests/support/test_palette_links.h"

namespace sr::testing {

class FxFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        lookButtons.Bind();
        StartGraph();
        QFile::remove(QString::fromStdString(dir.file("language.ini")));
        QFile::copy(QStringLiteral(SR_SOURCE_DIR "/language/language_original.ini"),
                    QString::fromStdString(dir.file("language.ini")));
        LanguageIni().SetSection("English");
        auto& run = sr::testing::runState();
        run.FXpresetsPath = dir.file("FXpresets.ini");
        run.SRiniPath = dir.file("sr.ini");
        config::CreateFXpresetsIfMissing(run.FXpresetsPath);
        sr::testing::runState().SRini.SetFileName(run.SRiniPath);
        sr::testing::runState().SRini.SetSection("Settings");
        paletteLinks.statusGlyphHook = [this] { return glyph; };
        engineLinks.eqGainSet = [](int band, float gain) { effects::FX().ShowEqGain(band, gain); };
        effects::FX().FillOnStart(fxState, sr::testing::TestSettings());
    }
    void TearDown() override {
        if (effects::FXLoaded()) {
            effects::FX().TimerPos.setEnabled(false);
            effects::FX().hide();
        }
        lookButtons.Unbind();
        EngineFixture::TearDown();
    }

    // A file made by sox in the program folder ("synth 2 sine 1000 vol 0.1" and the like).
    std::string Sox(const std::string& name, const QStringList& effect, int rate = kRate) {
        const std::string path = dir.file(name);
        QStringList args = {"-n", "-r", QString::number(rate),       "-c", "2",
                            "-b", "16", QString::fromStdString(path)};
        args += effect;
        EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/sox"), args), 0) << name;
        return path;
    }
    void LoadFile(int slot, const std::string& path) {
        Key(slot, "Path_", path);
        Load(slot);
    }
    // The editor filled for the slot, the peak measured.
    effects::frmFX& Open(int slot) {
        effects::frmFX& f = effects::FX();
        EXPECT_TRUE(f.Fill(fxState, sr::testing::TestSettings(), slot));
        QElapsedTimer t;
        t.start();
        while (f.peakPending() && t.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return f;
    }
    // A key pressed and released in a text box, as the keyboard delivers it.
    static void Press(ui::TextBox* box, Qt::Key key, const QString& text = {}) {
        QWidget* target = box->editor();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
    }
    static effects::TimeTriple Shown(const effects::TimeBoxes& b) { return b.read(); }
    double Seconds(double bytes) const { return bytes / (kRate * 4.0); }

    std::string glyph;
    FreshPaletteFiles paletteFiles;
    TestPaletteLinks paletteLinks{*paletteFiles};
    sr::testing::TestGridLinks gridLinks;
    LookReadingButtons lookButtons{paletteFiles->looks};
    mainwindow::ThemeState theme;
    // What the editor is handed: the engine's slots and values, the grid of the run, the fixture's palette
    // files.
    effects::FxContext fxState{engineShared->slotTable, engineShared->state,     mainwindow::grid(), theme,
                               *paletteFiles,           sr::testing::runState(), *engineShared};
};

} // namespace sr::testing

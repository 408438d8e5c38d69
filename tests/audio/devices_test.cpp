// The device graph and the device lists over the audio layer's null output.
#include <fstream>
#include <sstream>

#include "audio/slot_play.h"
#include "core/config/run_state.h"
#include "core/ini_objects.h"
#include "tests/audio/engine_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths, sr::testing::FreshErrorTrap>();
} // namespace

namespace sr::testing {
namespace {

// Runs the audio layer's device procedures against the null output and checks what they leave in
// the graph handles, the device lists and the captured samples. A test first sets OutDevice or the
// settings, then builds either the mixer graph through SetupMixers or the single output through
// bassini, and may load and play a tone. Sound is judged by Rms over what Render collected, so
// capture has to be on before rendering. Library-wide values and views that a test changes outlive
// its graph, so the test puts them back itself.
class DevicesTest : public EngineFixture {
protected:
    test::HeadlessDeviceLists& Lists() { return views.lists; }
};

TEST_F(DevicesTest, MixerGraphWithoutAuxiliaryOutput) {
    StartGraph();
    const auto& g = sr::testing::TestEngine().graph;
    EXPECT_NE(g.PlayerMixer, 0u);
    EXPECT_NE(g.InputMixer, 0u);
    EXPECT_NE(g.PlayerSplit[0], 0u);
    EXPECT_NE(g.PlayerSplit[1], 0u);
    EXPECT_NE(g.MainOutMixer, 0u);
    EXPECT_NE(g.AuxOutMixer, 0u);
    EXPECT_NE(g.OutputSplit[0], 0u);
    // OutDevice[1] is 0 here, so only the split towards the auxiliary device is absent; its mixer
    // and mute split exist all the same.
    EXPECT_EQ(g.OutputSplit[1], 0u);
    EXPECT_NE(g.AuxMuteSplit, 0u);
    LoadTone(0, 2);
    std::int16_t v = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, v);
    Render(300);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The first 100 ms are left
    // out so that the start of playback does not affect the figure.
    EXPECT_NEAR(Rms(100, 300), 0.5 / std::sqrt(2.0), 0.01);
}

// An auxiliary device that cannot start means no auxiliary output, not the programme twice on the main.
TEST_F(DevicesTest, FailedAuxiliaryDeviceGivesNoAuxiliaryOutput) {
    // No device has number 42, so the auxiliary output fails while the main one opens. StartGraph
    // would set the pair back to {1, 0}, hence the direct SetupMixers call and the separate
    // captureOutput.
    sr::testing::TestEngine().graph.OutDevice = {1, 42};
    audio::SetupMixers(*engineShared);
    sr::audioplat::testing::captureOutput(1, true);
    EXPECT_EQ(sr::testing::TestEngine().graph.OutputSplit[1], 0u);
    LoadTone(0, 2);
    std::int16_t v = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, v);
    Render(300);
    // Were the auxiliary branch also sent to the main device, the two equal signals would add up
    // to about 0.707 instead of 0.354.
    EXPECT_NEAR(Rms(100, 300), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_F(DevicesTest, OutputListsEndWithTheNoDeviceEntry) {
    WriteLanguage("[English]\r\nsNoDevice=(no device)\r\n");
    auto& s = sr::testing::TestSettings();
    s.SavDevBy = "ID";
    // Number 30 matches no listed device: the main output must then fall back to the first device
    // and the auxiliary one to none.
    s.Device = 30;
    s.DeviceAux = 30;
    audio::ListOutDev(*engineShared, sr::testing::TestSettings());
    ASSERT_GE(Lists().Count(audio::DeviceListView::MainOut), 1);
    EXPECT_EQ(Lists().Count(audio::DeviceListView::AuxOut),
              Lists().Count(audio::DeviceListView::MainOut) + 1);
    EXPECT_EQ(Lists().entries[audio::DeviceListView::AuxOut].back(), "(no device)");
    // List positions start at 0 and device numbers at 1, so entry 0 goes with OutDevice 1.
    // OutDevice 0 stands for no device, which the auxiliary list shows as its last entry.
    EXPECT_EQ(sr::testing::TestEngine().graph.OutDevice[0], 1);
    EXPECT_EQ(sr::testing::TestEngine().graph.OutDevice[1], 0);
    EXPECT_EQ(Lists().selected[audio::DeviceListView::MainOut], 0);
    EXPECT_EQ(Lists().selected[audio::DeviceListView::AuxOut],
              Lists().Count(audio::DeviceListView::AuxOut) - 1);
    EXPECT_FALSE(Lists().byName);

    s.SavDevBy = "Name";
    // With no saved name the main output takes the first entry, and ListOutDev writes that name
    // back into the settings.
    s.DeviceName.clear();
    s.DeviceAuxName = "(no device)";
    audio::ListOutDev(*engineShared, sr::testing::TestSettings());
    EXPECT_TRUE(Lists().byName);
    EXPECT_EQ(s.DeviceName, Lists().entries[audio::DeviceListView::MainOut][0]);
    EXPECT_EQ(sr::testing::TestEngine().graph.OutDevice[1], 0);
}

TEST_F(DevicesTest, RecordingDeviceByNameThatIsGoneSelectsNothing) {
    sr::testing::runState().SRini.SetFileName(dir.file("sr.ini"));
    sr::testing::runState().SRini.SetSection("Settings");
    sr::testing::runState().SRini.WriteValue("DeviceInName", 0, "Settings", "", "Unplugged mic");
    auto& s = sr::testing::TestSettings();
    s.SavDevBy = "Name";
    int rebuilt = 0;
    // Hooked up before StartGraph, so the single call expected below covers building the graph as
    // well as listing the inputs.
    engineLinks.listPlayStreams = [&rebuilt] { ++rebuilt; };
    StartGraph();
    audio::ListInDev(*engineShared, sr::testing::TestSettings(), sr::testing::runState().SRini);
    EXPECT_EQ(s.DeviceIn, -1);
    // The selection becomes -1, yet the saved name is kept and not overwritten.
    EXPECT_EQ(s.DeviceInName, "Unplugged mic");
    EXPECT_EQ(Lists().selected[audio::DeviceListView::Input], -1);
    EXPECT_EQ(rebuilt, 1);
    // An empty input list still leaves one placeholder name: 0 entries give a size of 1, while 2
    // entries give 2.
    EXPECT_EQ(sr::testing::TestEngine().graph.InDevNames.size(),
              std::size_t(Lists().Count(audio::DeviceListView::Input)) +
                  (Lists().Count(audio::DeviceListView::Input) ? 0 : 1));
}

TEST_F(DevicesTest, SingleOutputModeDoublesTheBufferOnceAndListsNoInput) {
    auto& s = sr::testing::TestSettings();
    s.DeviceSingleActive = 1;
    sr::testing::TestEngine().graph.OutDevice = {1, 0};
    // Has to be read before bassini, which changes this library-wide value.
    const DWORD libraryDefault = BASS_GetConfig(BASS_CONFIG_BUFFER);
    audio::bassini(*engineShared, 0);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_BUFFER), 2 * libraryDefault);
    audio::bassini(*engineShared, 0); // a device change
    // Doubling on each call would give four times the default here: from 500 it would go to 1000
    // and then 2000.
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_BUFFER), 2 * libraryDefault);
    audio::ListInDev(*engineShared, sr::testing::TestSettings(), sr::testing::runState().SRini);
    EXPECT_EQ(Lists().Count(audio::DeviceListView::Input), 0);
    ASSERT_EQ(sr::testing::TestEngine().graph.InDevNames.size(), 1u);
    EXPECT_EQ(sr::testing::TestEngine().graph.InDevNames[0], "");
    audio::FreeBASS(*engineShared);
    // The buffer length is not part of the graph, so it is restored by hand; otherwise a later
    // test in this process would take the doubled value as its default.
    BASS_SetConfig(BASS_CONFIG_BUFFER, libraryDefault);
    s.DeviceSingleActive = 0;
}

TEST_F(DevicesTest, MicrophoneJoinsTheInputMixerSilentAndLeavesIt) {
    StartGraph();
    sr::testing::TestSettings().DeviceIn = 0; // the default recording device
    audio::OpenMic(engineShared->graph, sr::testing::TestSettings());
    // Copied because CloseMic zeroes the field, and the old handle is still needed for the last
    // check.
    const HSTREAM mic = sr::testing::TestEngine().graph.MicStream;
    ASSERT_NE(mic, 0u);
    Render(100);
    // Starts at -1 so that a failed attribute read cannot pass for the expected volume of 0.
    float v = -1;
    BASS_ChannelGetAttribute(sr::testing::TestEngine().graph.InputSplit[0], BASS_ATTRIB_VOLDSP, &v);
    EXPECT_FLOAT_EQ(v, 0);
    audio::CloseMic(engineShared->graph);
    EXPECT_EQ(sr::testing::TestEngine().graph.MicStream, 0u);
    // BASS also answers "stopped" for a handle that no longer exists, so this holds for a freed
    // stream too.
    EXPECT_EQ(BASS_ChannelIsActive(mic), BASS_ACTIVE_STOPPED);
}

TEST_F(DevicesTest, SingleOutputModePlaysStraightOnTheDevice) {
    auto& s = sr::testing::TestSettings();
    s.DeviceSingleActive = 1;
    sr::testing::TestEngine().graph.OutDevice = {1, 0};
    const DWORD libraryDefault = BASS_GetConfig(BASS_CONFIG_BUFFER);
    audio::bassini(*engineShared, 0);
    sr::audioplat::testing::captureOutput(1, true);
    LoadTone(0, 2);
    ASSERT_EQ(J(0).SlotType, 1);
    EXPECT_EQ(sr::testing::TestEngine().graph.PlayerMixer, 0u);
    std::int16_t v = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, v);
    Render(1500);
    EXPECT_EQ(J(0).state(), audio::kPlayStarted);
    // The 2 s tone is still playing in this window. The bound lies well below the full 0.354 and
    // only shows that sound reaches the device without a mixer.
    EXPECT_GT(Rms(1200, 1500), 0.2);
    // The streams go before the device does, and the zeroed handles keep TearDown, which walks the
    // same slots, from freeing stale ones.
    for (auto& j : sr::testing::TestEngine().slotTable.jingles) {
        BASS_StreamFree(j.play());
        j.setPlay(0);
    }
    audio::FreeBASS(*engineShared);
    BASS_SetConfig(BASS_CONFIG_BUFFER, libraryDefault);
    s.DeviceSingleActive = 0;
}

// A device that does not open is said, naming it and why, in both modes and for the auxiliary output,
// and is no longer said once it opens.
TEST_F(DevicesTest, OutputThatDoesNotOpenIsShownNamingTheDevice) {
    RecordingStatusIcon icon;
    SetStatusIconView(&icon);
    core.logOn = true;
    auto errorLog = [&] {
        std::ifstream in(dir.file("Error.log"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    WriteLanguage("[English]\r\nBASS_ERROR_DRIVER=the driver is not available\r\n"
                  "BASS_ERROR_DEVICE=there is no such device\r\n");
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    // Taken from the library, so the expected texts follow whatever name device 1 reports. Device
    // 42 has no name and is shown by its number.
    const std::string null = "\"" + std::string(info.name) + "\"";
    struct Case {
        const char* name;
        std::int16_t single;
        std::array<std::int16_t, 2> devices;
        std::uint8_t output;
        int code; // what the device fails with; a driver failure is made by refusing every output
        std::string says;
    } cases[] = {
        {"mixer",
         0,
         {1, 0},
         0,
         BASS_ERROR_DRIVER,
         "Audio output " + null + " could not be opened: the driver is not available; nothing is heard"},
        {"single output",
         1,
         {1, 0},
         0,
         BASS_ERROR_DRIVER,
         "Audio output " + null + " could not be opened: the driver is not available; nothing is heard"},
        {"auxiliary",
         0,
         {1, 42},
         1,
         BASS_ERROR_DEVICE,
         "Auxiliary audio output \"device 42\" could not be opened: there is no such device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sr::testing::TestSettings().DeviceSingleActive = c.single;
        sr::testing::TestEngine().graph.OutDevice = c.devices;
        // Cleared so that the previous case's message cannot satisfy the checks.
        icon = {};
        // Only the driver cases refuse outputs; in the auxiliary case the main device must open
        // and 42 fails by itself.
        sr::audioplat::testing::refuseOutputs(c.code == BASS_ERROR_DRIVER ? BASS_ERROR_DRIVER : 0);
        if (c.single)
            audio::bassini(*engineShared, 0);
        else
            audio::SetupMixers(*engineShared);
        // Lifted before the second build below, which has to succeed.
        sr::audioplat::testing::refuseOutputs(0);
        const audio::OutputFailureInfo& failure = audio::OutputFailure(engineShared->graph, c.output);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(OutputFailureText(c.output != 0, failure.device, failure.code, failure.playingOn), c.says);
        EXPECT_TRUE(icon.visible);
        EXPECT_EQ(icon.glyph, "x");
        EXPECT_EQ(icon.tooltip, c.says);
        const std::string log = errorLog();
        EXPECT_NE(log.find("Bass, code: " + std::to_string(c.code) + " :  " + c.says), std::string::npos)
            << log;
        // The mixer and single output cases expect the same sentence, so a leftover log would let
        // the second pass without writing anything.
        std::remove(dir.file("Error.log").c_str());
        // Once the output opens (or is not asked for) nothing is said any more.
        audio::FreeBASS(*engineShared);
        // Without this the auxiliary case would ask for device 42 again and fail again; in the
        // other cases it is 0 already.
        sr::testing::TestEngine().graph.OutDevice[1] = 0;
        if (c.single)
            audio::bassini(*engineShared, 0);
        else
            audio::SetupMixers(*engineShared);
        EXPECT_FALSE(audio::OutputFailure(engineShared->graph, c.output).failed());
        audio::FreeBASS(*engineShared);
    }
    sr::testing::TestSettings().DeviceSingleActive = 0;
    // The icon is a local object, so the view must be unset before it goes out of scope.
    SetStatusIconView(nullptr);
}

TEST_F(DevicesTest, OutputNumberOutOfRangeIsReported) {
    // The outputs are 0 and 1, which makes 2 the first number out of range. The call must return
    // normally and leave a report naming the procedure and its source file.
    audio::FreeOutp(engineShared->graph, 2);
    EXPECT_EQ(TakeReportedSite(), "FreeOutp (audio/audio_devices.cpp)");
}

} // namespace
} // namespace sr::testing

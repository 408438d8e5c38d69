// The sync procedures on the real-time clock's thread while this thread presses, stops and polls the slots:
// built under ThreadSanitizer only, so any race between the render thread and the slot table fails the run.
#include <chrono>
#include <thread>

#include "engine_fixture.h"

#include "audio/slot_play.h"
#include "audio/slot_stop.h"
#include "platform/audio/bass_api.h"
#include "tests/support/fresh_engine_state.h"

namespace sr::testing {
namespace {

class RenderThreadTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        sr::audioplat::testing::useManualClock(false); // read when the graph opens its device
        engineLinks.after = [](int ms, const std::function<void()>& then) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            then();
        };
    }
    void TearDown() override {
        EngineFixture::TearDown();
        sr::audioplat::testing::useManualClock(true);
    }
    // Polls the slots' playback part as the refresh tick does until both channels have stopped.
    bool bothStopWithin(std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            (void)J(0).playing();
            (void)J(1).state();
            if (BASS_ChannelIsActive(J(0).play()) == BASS_ACTIVE_STOPPED &&
                BASS_ChannelIsActive(J(1).play()) == BASS_ACTIVE_STOPPED)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

// Slot 0 fades at its stop position (FadeOutSync); slot 1 plays by touch with a reverb tail longer than its
// fade, so its release stops it through StopSync. Both syncs run on the clock's thread.
TEST_F(RenderThreadTest, StopPositionFadesAndReverbStopsRaceWithNothing) {
    // The graph without the output capture, which only the manual clock may fill.
    sr::testing::TestEngine().graph.OutDevice = {1, 0};
    audio::SetupMixers(*engineShared);
    Key(0, "StopPos_", std::to_string(Bytes(0.2)));
    Key(0, "FadeOut_", "100");
    LoadTone(0, 2, "fade.wav");
    Key(1, "PlayMod_", "2");
    Key(1, "FadeOut_", "0");
    Key(1, "FXV_", "0,0,0,0,0,0,0,200,0,44100,0");
    LoadTone(1, 2, "touch.wav");
    ASSERT_NE(J(0).play(), 0u);
    ASSERT_NE(J(1).play(), 0u);
    for (int round = 0; round < 3; ++round) {
        audio::clPlay(sr::testing::TestEngine(), 0, -1);
        audio::clPlay(sr::testing::TestEngine(), 1, -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        audio::clTouchStop(sr::testing::TestEngine(), 1);
        ASSERT_TRUE(bothStopWithin(std::chrono::seconds(20))) << "round " << round;
        EXPECT_EQ(J(1).playing(), audio::kFalse);
        J(0).setState(audio::kPlayIdle);
        J(1).setState(audio::kPlayIdle);
    }
}

} // namespace
} // namespace sr::testing

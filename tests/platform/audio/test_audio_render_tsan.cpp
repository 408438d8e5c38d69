// The audio layer's own code built with ThreadSanitizer under the render scenario: play, loop, fade
// and the end of tempo-changed streams while the real-time clock renders. Any race fails the run.
#include "audio_fixture.h"
#include "render_scenario.h"

TEST(AudioRenderRaces, PlayLoopFadeAndTempoEndRaceWithNothing) {
    srtest::TempDir dir;
    const auto result = srtest::runRenderScenario(dir.path());
    EXPECT_TRUE(result.loopWrapped);
    EXPECT_TRUE(result.tempoEnded);
    EXPECT_TRUE(result.fadeReachedZero);
    EXPECT_TRUE(result.releasedPlayedOn);
}

// The reverb, with the parameter record and ranges of the DX8 reverb the program uses (input gain and
// reverb mix in dB, reverb time in ms, high-frequency time ratio). A parameter set with any value out of
// range is rejected whole. Our own design: parallel damped comb filters into series all-passes, per
// channel, with delay lines (from the huge-page effect arena) made on the UI thread once the reverb is
// first audible (an inaudible one costs neither memory nor time).
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/audio/bass_api.h"
#include "platform/audio/effect.h"
#include "platform/audio/effect_arena.h"
#include "platform/audio/seq_record.h"

namespace sr::audioplat {

class ReverbPrefetcher;
struct ReverbNextReads;

class ReverbEffect final : public Effect {
public:
    explicit ReverbEffect(int priority);

    int setParameters(const void* params) noexcept override;
    int getParameters(void* params) const noexcept override;
    void attach(int rate, int chans) override;
    void beforeStart() override;
    void prepare(int, int) noexcept SR_RENDER_THREAD override {}

protected:
    void clear() noexcept SR_RENDER_THREAD override;
    void run(float* buf, int frames, int chans) noexcept SR_RENDER_THREAD override;

private:
    static constexpr int kCombs = 6;
    static constexpr int kAllpasses = 4;
    struct Line {
        float* data = nullptr;
        int size = 0;
        int pos = 0;
        float lowpass = 0;
    };
    struct Lines {
        EffectBlock storage;
        std::vector<std::array<Line, kCombs>> combs;
        std::vector<std::array<Line, kAllpasses>> allpasses;
    };
    struct Gains {
        float in, wet, damp, keep;
        float feedback[kCombs];
    };
    void runOne(Lines& lines, int c, float* buf, int frames, int chans, const Gains& g,
                ReverbPrefetcher& ahead) noexcept;
    void runPair(Lines& lines, int c, float* buf, int frames, int chans, const Gains& g,
                 ReverbPrefetcher& ahead) noexcept;
    void leaveNextReads(const Lines& lines, int chans, int frames, ReverbNextReads& next) const noexcept;
    void configure(const std::array<double, 4>& p) noexcept;
    void makeLines();
    static bool audible(float mixDb) noexcept;

    BASS_DX8_REVERB m_params{0.0f, 0.0f, 1000.0f, 0.001f}; // UI thread
    SeqRecord<4> m_published;

    // Render thread.
    std::uint32_t m_seen = 0;
    double m_inGain = 1.0;
    double m_wetGain = 1.0;
    bool m_idle = false; // the reverb is inaudible (mix at the floor): skip it, start clean when it returns
    std::array<float, kCombs> m_feedback{};
    float m_damp = 0;
    std::unique_ptr<Lines> m_owned;       // UI thread
    std::atomic<Lines*> m_lines{nullptr}; // published once made
};

} // namespace sr::audioplat

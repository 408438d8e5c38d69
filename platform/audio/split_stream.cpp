/*
 * Whichever split first needs frames beyond the shared produced count renders the source into the
 * ring, and the others later copy the same frames from their own positions. Ring and count have no
 * lock, so splits of one source must be rendered one at a time.
 */
#include "platform/audio/split_stream.h"

#include <algorithm>
#include <cstring>

namespace sr::audioplat {

SplitSource::SplitSource(Channel* src)
    : source(src), ring(std::size_t(kFrames) * src->chans()), scratch(std::size_t(kMaxBlock) * src->chans()) {
}

// A new split starts at the newest produced frame, not at the source's beginning.
SplitStream::SplitStream(SplitSource* shared, DWORD flags)
    : Channel(BASS_CTYPE_STREAM_SPLIT, shared->source->rate(), shared->source->chans(),
              flags | (shared->source->flags() & BASS_SAMPLE_FLOAT)),
      m_shared(shared), m_pos(shared->produced) {}

int SplitStream::produce(float* out, int frames) noexcept {
    SplitSource& s = *m_shared;
    const int ch = chans();
    frames = std::min(frames, SplitSource::kFrames / 2);
    while (s.produced < m_pos + frames) {
        const int chunk = int(std::min<std::int64_t>(kMaxBlock, m_pos + frames - s.produced));
        // A source that is not playing yields silence, so the count still advances and the loop
        // ends.
        if (s.source->state() == int(BASS_ACTIVE_PLAYING))
            s.source->render(s.scratch.data(), chunk, false);
        else
            std::memset(s.scratch.data(), 0, sizeof(float) * std::size_t(chunk) * ch);
        for (int done = 0; done < chunk;) {
            const std::size_t idx = std::size_t((s.produced + done) % SplitSource::kFrames);
            const int run = std::min<int>(chunk - done, int(SplitSource::kFrames - idx));
            std::memcpy(s.ring.data() + idx * ch, s.scratch.data() + std::size_t(done) * ch,
                        sizeof(float) * std::size_t(run) * ch);
            done += run;
        }
        s.produced += chunk;
    }
    // Older frames are overwritten: with produced at 20000, a split at 1000 asking for 512 resumes
    // at 19488.
    if (m_pos < s.produced - SplitSource::kFrames)
        m_pos = s.produced - frames; // fell behind: skip ahead
    for (int done = 0; done < frames;) {
        const std::size_t idx = std::size_t((m_pos + done) % SplitSource::kFrames);
        // Stops at the ring's end: 1000 frames from index 16000 copy as 384, then 616.
        const int run = std::min<int>(frames - done, int(SplitSource::kFrames - idx));
        std::memcpy(out + std::size_t(done) * ch, s.ring.data() + idx * ch,
                    sizeof(float) * std::size_t(run) * ch);
        done += run;
    }
    m_pos += frames;
    m_posPub.store(m_pos, std::memory_order_release);
    return frames;
}

} // namespace sr::audioplat

#include "platform/audio/tempo_stream.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace sraudio {

TempoStream::TempoStream(Channel* source, DWORD flags)
    : Channel(BASS_CTYPE_STREAM_TEMPO, source->rate(), source->chans(),
              (flags & ~BASS_FX_FREESOURCE) | (source->flags() & BASS_SAMPLE_FLOAT)),
      m_source(source),
      m_freeSource((flags & BASS_FX_FREESOURCE) != 0),
      m_freq(float(source->rate())),
      m_in(std::size_t(kMaxBlock) * source->chans()) {}

TempoStream::~TempoStream() = default;

std::int64_t TempoStream::positionFrames() const noexcept { return m_source->positionFrames(); }

int TempoStream::setPositionFrames(std::int64_t frame) noexcept {
    const int rc = m_source->setPositionFrames(frame);
    if (rc != 0) return rc;
    m_source->setState(int(BASS_ACTIVE_PLAYING));
    m_flushRequest.fetch_add(1, std::memory_order_release);
    noteReposition();
    return 0;
}

int TempoStream::setAttribute(DWORD attrib, float value, DWORD ms, bool log) noexcept {
    switch (attrib) {
    case BASS_ATTRIB_TEMPO:
        m_tempo.store(std::clamp(value, -95.0f, 5000.0f));
        break;
    case BASS_ATTRIB_TEMPO_PITCH:
        m_pitch.store(std::clamp(value, -60.0f, 60.0f));
        break;
    case BASS_ATTRIB_TEMPO_FREQ:
        m_freq.store(value <= 0 ? float(rate()) : std::clamp(value, rate() * 0.05f, rate() * 50.0f));
        break;
    default:
        return Channel::setAttribute(attrib, value, ms, log);
    }
    m_settings.fetch_add(1, std::memory_order_release);
    return 0;
}

int TempoStream::getAttribute(DWORD attrib, float& value) const noexcept {
    switch (attrib) {
    case BASS_ATTRIB_TEMPO: value = m_tempo.load(); return 0;
    case BASS_ATTRIB_TEMPO_PITCH: value = m_pitch.load(); return 0;
    case BASS_ATTRIB_TEMPO_FREQ: value = m_freq.load(); return 0;
    default: return Channel::getAttribute(attrib, value);
    }
}

bool TempoStream::neutral() const noexcept {
    return m_tempo.load(std::memory_order_relaxed) == 0.0f && m_pitch.load(std::memory_order_relaxed) == 0.0f &&
           std::fabs(m_freq.load(std::memory_order_relaxed) - float(rate())) < 0.5f;
}

std::int64_t TempoStream::renderPosition() const noexcept {
    // Frames still inside the stretcher have been taken from the source but not heard yet.
    const std::int64_t pos = m_source->positionFrames();
    if (!m_stretching) return pos;
    return std::max<std::int64_t>(0, pos - m_queuedSourceFrames);
}

bool TempoStream::sourceEnded() const noexcept {
    if (m_stretching) return m_sourceDone && m_touch && m_touch->numSamples() == 0;
    return m_source->state() != int(BASS_ACTIVE_PLAYING);
}

int TempoStream::produce(float* out, int frames) noexcept {
    const std::uint32_t flush = m_flushRequest.load(std::memory_order_acquire);
    if (flush != m_flushSeen) {
        m_flushSeen = flush;
        if (m_touch) m_touch->clear();
        m_queuedSourceFrames = 0;
        m_sourceDone = false;
    }
    const bool wantStretch = !neutral();
    if (wantStretch && m_touch) return produceStretched(out, frames);
    if (m_stretching && m_touch && m_touch->numSamples() > 0 && !wantStretch) return produceStretched(out, frames);
    m_stretching = false;
    if (m_source->state() != int(BASS_ACTIVE_PLAYING)) return 0;
    return m_source->render(out, frames, false);
}

void TempoStream::configure() noexcept {}

int TempoStream::produceStretched(float* out, int frames) noexcept { return 0; }

}  // namespace sraudio

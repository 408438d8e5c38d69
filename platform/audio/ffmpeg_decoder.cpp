// File decoding on FFmpeg. The file is read through our own I/O context on a file descriptor, and no
// protocol is allowed, so a container cannot make FFmpeg open anything else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/audio/bass_api.h"
#include "platform/audio/decoder.h"
#include "platform/audio/probe_cache.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace sr::audioplat {
namespace {

// Frames a lossy stream is decoded ahead of a seek's target: four MP3 frames, enough for the bit
// reservoir and an AAC or Vorbis block's overlap.
constexpr std::int64_t kLossyPreroll = 4608;

int readPacket(void* opaque, std::uint8_t* buf, int size) {
    const int fd = *static_cast<int*>(opaque);
    const ssize_t n = ::read(fd, buf, std::size_t(size));
    if (n == 0)
        return AVERROR_EOF;
    if (n < 0)
        return AVERROR(errno);
    return int(n);
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return -1;
        return st.st_size;
    }
    return ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
}

bool isMpegAudio(AVCodecID id) {
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

bool isModuleFormat(const char* name) {
    return name && (std::strstr(name, "openmpt") || std::strstr(name, "modplug"));
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class FfmpegDecoder final : public Decoder {
public:
    ~FfmpegDecoder() override {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        if (m_format)
            avformat_close_input(&m_format);
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // With `remembered`, a file opened before is read as the format probing found for it then.
    int open(const std::string& path, bool remembered) {
        av_log_set_level(AV_LOG_QUIET);
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0)
            return BASS_ERROR_FILEOPEN;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
            return BASS_ERROR_FILEOPEN;
        const AVInputFormat* known = remembered ? probe_cache::find(st) : nullptr;
        m_openedAsRemembered = known != nullptr;
        const int rc = openFormat(known);
        if (rc == 0)
            probe_cache::keep(st, m_format->iformat);
        else if (known)
            probe_cache::keep(st, nullptr);
        return rc;
    }

    // The open used the format remembered for the file (so a failure may be the file's new content).
    bool openedAsRemembered() const noexcept { return m_openedAsRemembered; }

    int openFormat(const AVInputFormat* known) {
        constexpr int kIoBuffer = 32768;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
        if (!buffer)
            return BASS_ERROR_MEM;
        m_io = avio_alloc_context(buffer, kIoBuffer, 0, &m_fd, readPacket, nullptr, seekFile);
        if (!m_io) {
            av_free(buffer);
            return BASS_ERROR_MEM;
        }
        m_format = avformat_alloc_context();
        if (!m_format)
            return BASS_ERROR_MEM;
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "protocol_whitelist", "none", 0);
        // A PCM stream (WAV) is otherwise probed for a hidden codec on every packet until megabytes have
        // been buffered, and again after each seek: decide on the first packet.
        av_dict_set(&opts, "max_probe_packets", "1", 0);
        const int rc = avformat_open_input(&m_format, nullptr, known, &opts);
        av_dict_free(&opts);
        if (rc < 0) {
            m_format = nullptr; // freed by avformat_open_input
            return BASS_ERROR_FILEFORM;
        }
        return finishOpen(true);
    }

    int finishOpen(bool local) {
        if (isModuleFormat(m_format->iformat->name))
            return BASS_ERROR_FILEFORM;
        // Stream analysis costs milliseconds per file; skip it when the header already told everything.
        // An MPEG audio header tells all but the rate and the channels, which its first frame gives: that
        // frame is decoded here instead, where the analysis would decode it with a decoder of its own.
        bool complete = false;
        int firstFrameTells = -1, audioStreams = 0;
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            const AVStream* st = m_format->streams[i];
            const AVCodecParameters* par = st->codecpar;
            if (par->codec_type != AVMEDIA_TYPE_AUDIO)
                continue;
            ++audioStreams;
            if (par->codec_id == AV_CODEC_ID_NONE || st->duration == AV_NOPTS_VALUE || st->duration <= 0)
                continue;
            if (par->sample_rate > 0 && par->ch_layout.nb_channels > 0)
                complete = true;
            else if (local && isMpegAudio(par->codec_id))
                firstFrameTells = int(i);
        }
        if (complete || audioStreams != 1)
            firstFrameTells = -1;
        if (!complete && firstFrameTells < 0 && avformat_find_stream_info(m_format, nullptr) < 0)
            return BASS_ERROR_FILEFORM;
        const AVCodec* codec = nullptr;
        if (firstFrameTells >= 0) {
            m_stream = firstFrameTells;
            codec = avcodec_find_decoder(m_format->streams[m_stream]->codecpar->codec_id);
            if (!codec)
                return BASS_ERROR_CODEC;
        } else {
            m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        }
        if (m_stream < 0)
            return m_stream == AVERROR_DECODER_NOT_FOUND ? BASS_ERROR_CODEC : BASS_ERROR_FILEFORM;
        AVStream* s = m_format->streams[m_stream];
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            if (int(i) != m_stream)
                m_format->streams[i]->discard = AVDISCARD_ALL;
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec)
            return BASS_ERROR_MEM;
        if (avcodec_parameters_to_context(m_codec, s->codecpar) < 0)
            return BASS_ERROR_CODEC;
        m_codec->pkt_timebase = s->time_base;
        if (avcodec_open2(m_codec, codec, nullptr) < 0)
            return BASS_ERROR_CODEC;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet)
            return BASS_ERROR_MEM;
        if (firstFrameTells >= 0 && !decodeFrame())
            return BASS_ERROR_FILEFORM;
        m_rate = m_codec->sample_rate;
        m_chans = m_codec->ch_layout.nb_channels;
        if (m_rate <= 0 || m_chans <= 0)
            return BASS_ERROR_FORMAT;
        const AVCodecDescriptor* desc = avcodec_descriptor_get(s->codecpar->codec_id);
        const bool lossless = desc && (desc->props & AV_CODEC_PROP_LOSSLESS);
        m_preroll = lossless ? 0 : std::max<std::int64_t>(s->codecpar->seek_preroll, kLossyPreroll);
        m_timeBase = s->time_base;
        m_startPts = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
            m_length = av_rescale_q(s->duration, s->time_base, AVRational{1, m_rate});
        else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
            m_length = av_rescale_q(m_format->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, m_rate});
        m_pos = 0;
        if (firstFrameTells >= 0) {
            // Read on from that frame: it is where a read from the start begins.
            m_posFromPts = true;
            placeFrame();
        }
        return 0;
    }

    int openUrl(const std::string& url, int timeoutMs, const std::string& caFile,
                const std::atomic<bool>* cancel) {
        av_log_set_level(AV_LOG_QUIET);
        m_timeoutMs = timeoutMs;
        m_cancel = cancel;
        m_format = avformat_alloc_context();
        if (!m_format)
            return BASS_ERROR_MEM;
        m_format->interrupt_callback.callback = &FfmpegDecoder::interrupted;
        m_format->interrupt_callback.opaque = this;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "protocol_whitelist", "http,https,tcp,tls", 0);
        av_dict_set_int(&opts, "rw_timeout", std::int64_t(timeoutMs) * 1000, 0);
        av_dict_set_int(&opts, "timeout", std::int64_t(timeoutMs) * 1000, 0);
        av_dict_set(&opts, "reconnect", "0", 0);
        av_dict_set(&opts, "tls_verify", "1", 0);
        if (!caFile.empty())
            av_dict_set(&opts, "ca_file", caFile.c_str(), 0);
        av_dict_set(&opts, "user_agent", "Stingrack", 0);
        av_dict_set(&opts, "analyzeduration", "500000", 0); // a live stream must not be analysed for seconds
        av_dict_set(&opts, "probesize", "65536", 0);
        armDeadline();
        const int rc = avformat_open_input(&m_format, url.c_str(), nullptr, &opts);
        av_dict_free(&opts);
        if (rc < 0) {
            m_format = nullptr;
            if (m_timedOut)
                return BASS_ERROR_TIMEOUT;
            if (rc == AVERROR(ECONNREFUSED) || rc == AVERROR_HTTP_NOT_FOUND || rc == AVERROR_HTTP_FORBIDDEN ||
                rc == AVERROR_HTTP_BAD_REQUEST || rc == AVERROR_HTTP_OTHER_4XX ||
                rc == AVERROR_HTTP_SERVER_ERROR)
                return BASS_ERROR_FILEOPEN;
            if (rc == AVERROR(ETIMEDOUT))
                return BASS_ERROR_TIMEOUT;
            if (rc == AVERROR_INVALIDDATA)
                return BASS_ERROR_FILEFORM;
            if (url.rfind("https", 0) == 0)
                return BASS_ERROR_SSL;
            return BASS_ERROR_FILEOPEN;
        }
        armDeadline();
        const int rc2 = finishOpen(false);
        if (rc2 != 0)
            return m_timedOut ? BASS_ERROR_TIMEOUT : rc2;
        // A length worked out from the size the server announced and the bitrate the header names is a
        // guess (a Vorbis stream's nominal bitrate can be five times its real one): such a stream is read
        // to the end of its data instead.
        if (m_format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
            m_length = 0;
        m_live = m_length <= 0;
        if (m_live)
            m_length = -1;
        m_seekable = !m_live && m_format->pb && (m_format->pb->seekable & AVIO_SEEKABLE_NORMAL);
        m_cancel = nullptr; // the opener's flag goes with the opener; abort() serves from here on
        return 0;
    }

    void abort() noexcept override { m_abort.store(true); }

    bool seekable() const override { return m_seekable; }

    bool seek(std::int64_t frame) override {
        if (frame == m_pos && !m_posFromPts && m_frameLeft == 0 && !m_started)
            return true; // already there
        if (!m_seekable)
            return frame == m_pos;
        // Reading on gives the same frames a seek there would, without the seek and a lossy decoder's
        // frames before it (a cue cache is followed by what comes right after it).
        if (frame == m_pos && !m_posFromPts && !m_eof)
            return true;
        // Ahead of the decoder by no more than a seek would start before the frame (a lossy decoder's
        // preroll; a fresh decoder asked for a cue point near the start): reading on and dropping what
        // comes first gives those frames without the seek, and from all that precedes them.
        if (frame > m_pos && frame - m_preroll <= m_pos && !m_posFromPts && !m_eof) {
            const std::int64_t drop = std::min<std::int64_t>(frame - m_pos, m_frameLeft);
            m_frameOffset += int(drop);
            m_frameLeft -= int(drop);
            m_pos += drop;
            m_skipTo = frame;
            return true;
        }
        m_frameLeft = 0;
        m_eof = false;
        avcodec_flush_buffers(m_codec);
        m_skipTo = std::max<std::int64_t>(0, frame);
        m_posFromPts = true;
        // Landed exactly on the frame asked for, a lossy decoder has nothing to go on from (an MP3
        // frame's data begins in the frames before it) and gives silence first: it starts a little
        // earlier, and what comes before the frame asked for is decoded and dropped.
        m_seekFrom = std::max<std::int64_t>(0, m_skipTo - m_preroll);
        const std::int64_t ts = av_rescale_q(m_seekFrom, AVRational{1, m_rate}, m_timeBase) + m_startPts;
        if (av_seek_frame(m_format, m_stream, ts, AVSEEK_FLAG_BACKWARD) < 0) {
            if (avformat_seek_file(m_format, m_stream, INT64_MIN, ts, ts, 0) < 0) {
                if (avio_seek(m_io, 0, SEEK_SET) < 0)
                    return false;
                avformat_flush(m_format);
            }
        }
        m_pos = 0;
        return true;
    }

    int read(float* out, int frames) override {
        int done = 0;
        while (done < frames) {
            if (m_frameLeft > 0) {
                const int n = std::min(frames - done, m_frameLeft);
                convert(out + std::size_t(done) * m_chans, m_frameOffset, n);
                m_frameOffset += n;
                m_frameLeft -= n;
                m_pos += n;
                done += n;
                continue;
            }
            if (!nextFrame())
                break;
        }
        return done;
    }

private:
    // Decodes the next frame into m_frame and positions m_frameOffset past anything before m_skipTo.
    bool nextFrame() {
        while (decodeFrame())
            if (placeFrame())
                return true;
        return false;
    }

    // Takes the decoded frame's place in the stream; false when all of it lies before m_skipTo.
    bool placeFrame() {
        if (m_posFromPts) {
            m_posFromPts = false;
            const std::int64_t pts = m_frame->best_effort_timestamp;
            m_pos = pts != AV_NOPTS_VALUE ? av_rescale_q(pts - m_startPts, m_timeBase, AVRational{1, m_rate})
                                          : m_seekFrom;
            if (m_pos < 0)
                m_pos = 0;
        }
        m_frameOffset = 0;
        m_started = true;
        m_frameLeft = m_frame->nb_samples;
        if (m_pos < m_skipTo) {
            const std::int64_t drop = std::min<std::int64_t>(m_skipTo - m_pos, m_frameLeft);
            m_frameOffset = int(drop);
            m_frameLeft -= int(drop);
            m_pos += drop;
        }
        return m_frameLeft > 0;
    }

    // Decodes the next frame into m_frame; false at the end (or a damage the decoder cannot pass).
    bool decodeFrame() {
        int failures = 0;
        for (;;) {
            const int rc = avcodec_receive_frame(m_codec, m_frame);
            if (rc == 0)
                return true;
            if (rc == AVERROR_EOF)
                return false;
            if (rc != AVERROR(EAGAIN) && ++failures > 64)
                return false;
            if (m_eof)
                return false;
            armDeadline();
            const int r = av_read_frame(m_format, m_packet);
            if (r < 0 && (m_timedOut || !m_seekable)) {
                m_eof = true; // a stalled or dropped stream ends
                avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            if (r < 0) {
                if (r != AVERROR_EOF && ++failures <= 64 && !avio_feof(m_io))
                    continue;
                m_eof = true;
                avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
        }
    }

    void convert(float* dst, int offset, int n) const {
        const auto fmt = AVSampleFormat(m_frame->format);
        const bool planar = av_sample_fmt_is_planar(fmt);
        switch (av_get_packed_sample_fmt(fmt)) {
        case AV_SAMPLE_FMT_U8:
            return convertAs<std::uint8_t>(dst, offset, n, planar,
                                           [](std::uint8_t v) { return (float(v) - 128.0f) / 128.0f; });
        case AV_SAMPLE_FMT_S16:
            return convertAs<std::int16_t>(dst, offset, n, planar,
                                           [](std::int16_t v) { return float(v) / 32768.0f; });
        case AV_SAMPLE_FMT_S32:
            return convertAs<std::int32_t>(dst, offset, n, planar,
                                           [](std::int32_t v) { return float(double(v) / 2147483648.0); });
        case AV_SAMPLE_FMT_S64:
            return convertAs<std::int64_t>(dst, offset, n, planar, [](std::int64_t v) {
                return float(double(v) / 9223372036854775808.0);
            });
        case AV_SAMPLE_FMT_FLT:
            return convertAs<float>(dst, offset, n, planar, [](float v) { return v; });
        case AV_SAMPLE_FMT_DBL:
            return convertAs<double>(dst, offset, n, planar, [](double v) { return float(v); });
        default:
            std::fill_n(dst, std::size_t(n) * std::size_t(m_chans), 0.0f);
        }
    }

    // One loop per sample format, so that the compiler vectorises it (a decoder's every frame passes here).
    template <class T, class Convert>
    void convertAs(float* dst, int offset, int n, bool planar, Convert convert) const {
        const int ch = m_chans;
        if (!planar) {
            const T* src = reinterpret_cast<const T*>(m_frame->extended_data[0]) + std::size_t(offset) * ch;
            for (std::size_t i = 0, count = std::size_t(n) * ch; i < count; ++i)
                dst[i] = convert(src[i]);
            return;
        }
        if (ch == 2) { // interleaved in one pass
            const T* left = reinterpret_cast<const T*>(m_frame->extended_data[0]) + offset;
            const T* right = reinterpret_cast<const T*>(m_frame->extended_data[1]) + offset;
            for (int i = 0; i < n; ++i) {
                dst[2 * std::size_t(i)] = convert(left[i]);
                dst[2 * std::size_t(i) + 1] = convert(right[i]);
            }
            return;
        }
        for (int c = 0; c < ch; ++c) {
            const T* src = reinterpret_cast<const T*>(m_frame->extended_data[c]) + offset;
            for (int i = 0; i < n; ++i)
                dst[std::size_t(i) * ch + c] = convert(src[i]);
        }
    }

    static int interrupted(void* opaque) {
        auto* self = static_cast<FfmpegDecoder*>(opaque);
        if (self->m_abort.load() || (self->m_cancel && self->m_cancel->load()))
            return 1;
        if (self->m_deadline > 0 && nowMs() > self->m_deadline) {
            self->m_timedOut = true;
            return 1;
        }
        return 0;
    }
    void armDeadline() {
        if (m_timeoutMs > 0)
            m_deadline = nowMs() + m_timeoutMs;
    }

    int m_timeoutMs = 0;
    std::int64_t m_deadline = 0;
    bool m_timedOut = false;
    bool m_live = false;
    bool m_seekable = true;
    bool m_started = false;
    bool m_openedAsRemembered = false;
    const std::atomic<bool>* m_cancel = nullptr;
    std::atomic<bool> m_abort{false};
    int m_fd = -1;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    AVRational m_timeBase{1, 1};
    std::int64_t m_startPts = 0;
    std::int64_t m_pos = 0;
    std::int64_t m_skipTo = 0;
    std::int64_t m_seekFrom = 0;
    std::int64_t m_preroll = 0; // frames decoded and dropped before a seek's target
    bool m_posFromPts = false;
    bool m_eof = false;
    int m_frameOffset = 0;
    int m_frameLeft = 0;
};

} // namespace

std::unique_ptr<Decoder> openUrlDecoder(const std::string& url, int timeoutMs, const std::string& caFile,
                                        const std::atomic<bool>* cancel, int& error) {
    auto dec = std::make_unique<FfmpegDecoder>();
    error = dec->openUrl(url, timeoutMs, caFile, cancel);
    if (error != 0)
        return nullptr;
    return dec;
}

std::unique_ptr<Decoder> openFileDecoder(const std::string& path, int& error) {
    auto dec = std::make_unique<FfmpegDecoder>();
    error = dec->open(path, true);
    if (error != 0 && dec->openedAsRemembered()) {
        dec = std::make_unique<FfmpegDecoder>();
        error = dec->open(path, false);
    }
    if (error != 0)
        return nullptr;
    return dec;
}

} // namespace sr::audioplat

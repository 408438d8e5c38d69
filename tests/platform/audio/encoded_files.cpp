/*
 * Writes encoded audio files from a sample function through FFmpeg and decodes files again to
 * count their frames. encodeFile pushes chunks through an encoder into a container; decodedFrames
 * reads packets back, adds up the frames and can keep float samples. Both follow the same pattern:
 * send one item, collect everything that is ready, and at the end send null to get out what the
 * codec still holds.
 */
#include "encoded_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace srtest {

bool encodeFile(const std::string& path, const char* muxer, const char* encoder, int rate, int chans,
                std::int64_t frames, const SampleFn& fn) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
    // An FFmpeg build without this encoder gives false before any file is created.
    if (!codec)
        return false;
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, muxer, path.c_str()) < 0)
        return false;
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->sample_rate = rate;
    av_channel_layout_default(&enc->ch_layout, chans);
    // The encoder's first listed format is taken, so the switch below has to cover it.
    enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    enc->bit_rate = 128000;
    enc->time_base = AVRational{1, rate};
    // Such containers keep the codec's set-up data in the file header, so the flag must be set
    // before the encoder is opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Each step runs only if those before it succeeded, and the clean-up at the end is reached
    // either way.
    bool ok = avcodec_open2(enc, codec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
    st->time_base = enc->time_base;
    ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(fmt, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    // Encoders with a fixed frame size accept a shorter frame only as the last one. With 1024,
    // 2500 frames go out as 1024, 1024 and 452.
    const int chunk = enc->frame_size > 0 ? enc->frame_size : 1024;
    auto drain = [&](AVFrame* f) {
        if (avcodec_send_frame(enc, f) < 0)
            return;
        while (avcodec_receive_packet(enc, pkt) == 0) {
            // Writing the header may have changed the stream's time base, so the timestamps are
            // converted from the encoder's.
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    for (std::int64_t pos = 0; ok && pos < frames; pos += chunk) {
        const int n = int(std::min<std::int64_t>(chunk, frames - pos));
        // av_frame_get_buffer needs the count, format and layout first, and av_frame_unref clears
        // them after each chunk, so they are set every time.
        frame->nb_samples = n;
        frame->format = enc->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
        frame->sample_rate = rate;
        av_frame_get_buffer(frame, 0);
        for (int c = 0; c < chans; ++c)
            for (int i = 0; i < n; ++i) {
                const double v = fn(pos + i, c);
                // Planar formats have one buffer per channel; the others share data[0], where
                // frame 3 of channel 1 in stereo is index 7. Integer values are not clamped, so fn
                // must stay within -1 to 1.
                switch (enc->sample_fmt) {
                case AV_SAMPLE_FMT_FLTP:
                    reinterpret_cast<float*>(frame->data[c])[i] = float(v);
                    break;
                case AV_SAMPLE_FMT_S16P:
                    reinterpret_cast<std::int16_t*>(frame->data[c])[i] = std::int16_t(v * 32767);
                    break;
                case AV_SAMPLE_FMT_S16:
                    reinterpret_cast<std::int16_t*>(frame->data[0])[i * chans + c] = std::int16_t(v * 32767);
                    break;
                case AV_SAMPLE_FMT_S32P:
                    reinterpret_cast<std::int32_t*>(frame->data[c])[i] = std::int32_t(v * 2147483647.0);
                    break;
                case AV_SAMPLE_FMT_S32:
                    reinterpret_cast<std::int32_t*>(frame->data[0])[i * chans + c] =
                        std::int32_t(v * 2147483647.0);
                    break;
                case AV_SAMPLE_FMT_FLT:
                    reinterpret_cast<float*>(frame->data[0])[i * chans + c] = float(v);
                    break;
                default:
                    // Ends the outer loop after this chunk; no trailer is written and the caller
                    // gets false.
                    ok = false;
                }
            }
        // With a time base of 1 / rate, the timestamp is simply the frame number.
        frame->pts = pos;
        drain(frame);
        av_frame_unref(frame);
    }
    if (ok) {
        // Flushes delayed packets, which must be in the file before the trailer closes it.
        drain(nullptr);
        av_write_trailer(fmt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    // Freeing the context does not close the file, and pb is null if it was never opened.
    if (fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok;
}

namespace {
void keepFloats(const AVFrame& frame, DecodedAudio& out) {
    out.rate = frame.sample_rate;
    out.chans = frame.ch_layout.nb_channels;
    const auto format = AVSampleFormat(frame.format);
    // For other formats the rate and channel count are still set, but samples gets nothing.
    if (format != AV_SAMPLE_FMT_FLT && format != AV_SAMPLE_FMT_FLTP)
        return;
    const bool planar = format == AV_SAMPLE_FMT_FLTP;
    for (int i = 0; i < frame.nb_samples; ++i)
        for (int c = 0; c < out.chans; ++c) {
            // extended_data reaches every channel's plane, while data stops at eight.
            const auto* data = reinterpret_cast<const float*>(frame.extended_data[planar ? c : 0]);
            out.samples.push_back(planar ? data[i] : data[std::size_t(i) * out.chans + c]);
        }
}
} // namespace

// Returns -1 if the file cannot be opened, otherwise the frames per channel that really came out
// of the decoder, not a length taken from the header.
std::int64_t decodedFrames(const std::string& path, DecodedAudio* out) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(fmt, nullptr);
    const AVCodec* codec = nullptr;
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[si]->codecpar);
    dec->pkt_timebase = fmt->streams[si]->time_base;
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::int64_t total = 0;
    auto take = [&] {
        while (avcodec_receive_frame(dec, frame) == 0) {
            total += frame->nb_samples;
            if (out)
                keepFloats(*frame, *out);
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == si) {
            avcodec_send_packet(dec, pkt);
            take();
        }
        av_packet_unref(pkt);
    }
    // Without this the frames still held in the decoder would be missing from the total.
    avcodec_send_packet(dec, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return total;
}

} // namespace srtest

/*
 * Wraps the deflate and inflate classes in block calls for the archive code. A caller gets its
 * state object from an init function, then passes it blocks; each block call clears the output
 * vector, fills it and advances the caller's CRC over the uncompressed bytes, whichever way the
 * data go. The CRC is neither preset nor inverted here, so the caller starts it at 0xFFFFFFFF and
 * inverts it at the end. Running out of memory in a block call comes back as false.
 */
#include "backup/zip/zip_engine.h"

#include <algorithm>
#include <new>

#include "backup/zip/zip_crc32.h"

namespace sr::zip {

namespace {
// Indexed by level: 0 to 4 match greedily, 5 to 9 lazily. Level 6 is {false, 16, 65}, the same
// values as the defaults of DeflateTuning.
constexpr LevelSettings kLevels[10] = {
    {true, 0, 0},   {true, 2, 8},    {true, 6, 10},    {true, 12, 14},   {true, 24, 24},
    {false, 8, 30}, {false, 16, 65}, {false, 32, 130}, {false, 64, 200}, {false, 1000, 32768},
};
} // namespace

LevelSettings levelSettings(int level) {
    return kLevels[std::clamp(level, 0, 9)];
}

const ZipEngine& zipEngine() {
    static const ZipEngine engine{crc32Tables(), "12.1.2018 17:15:52"};
    return engine;
}

std::unique_ptr<Compressor> DeflateInit(const ZipEngine&) {
    return std::unique_ptr<Compressor>(new (std::nothrow) Compressor());
}

bool DeflateBlock(Compressor& c, DeflateParams& p, std::uint32_t& crc, int /*level*/) {
    try {
        // The settings count on the first block only; later blocks run with the tuning that the
        // deflater was made with.
        if (!c.deflater) {
            DeflateTuning t;
            t.greedy = p.greedy;
            t.maxChain = p.tuning1;
            t.niceLength = p.tuning2;
            c.deflater = std::make_unique<Deflater>(t);
        }
        p.output.clear();
        p.output.reserve(p.inputLength + p.inputLength / 64 + 64); // stored blocks at worst
        if (p.inputLength)
            crc = crc32Advance(crc, p.input, p.inputLength);
        c.deflater->compress(p.input, p.inputLength, p.final, p.output);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void DeflateFree(std::unique_ptr<Compressor>& c) {
    c.reset();
}

std::unique_ptr<Decompressor> InflateInit(const ZipEngine&) {
    return std::unique_ptr<Decompressor>(new (std::nothrow) Decompressor());
}

bool InflateBlock(Decompressor& d, InflateParams& p, std::uint32_t& crc) {
    try {
        p.output.clear();
        d.inflater.setOutputChunk(p.outputChunk);
        if (!d.inflater.feed(p.input, p.inputLength, p.output, p.outputLimit))
            return false;
        p.pending = d.inflater.outputPending();
        if (!p.output.empty())
            crc = crc32Advance(crc, p.output.data(), p.output.size());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Crc32Update(const ZipEngine&, const std::uint8_t* data, std::size_t length, std::uint32_t& crc) {
    crc = crc32Advance(crc, data, length);
}

} // namespace sr::zip

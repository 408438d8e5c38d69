// Deflate, inflate and CRC-32 of the compression engine, checked against zlib as the reference.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_crc32.h"
#include "backup/zip/zip_engine.h"
#include "backup/zip/zip_huffman.h"
#include "tests/backup/zip/zip_test_util.h"

using namespace sr::zip;

namespace {

// The window size of -15 makes zlib read raw deflate data, without a zlib header or checksum,
// which is what the engine writes. Output is gathered in 64 KiB pieces while inflate() returns
// Z_OK. The loop ends with Z_STREAM_END on a whole stream, or with an error code such as
// Z_BUF_ERROR when cut input allows no more progress, so it cannot spin. Callers that care must
// check result, since out holds whatever came before the stop.
std::vector<std::uint8_t> zlibInflate(const std::vector<std::uint8_t>& in, int* result = nullptr) {
    z_stream s{};
    inflateInit2(&s, -15);
    std::vector<std::uint8_t> out, buf(1 << 16);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    int r;
    do {
        s.next_out = buf.data();
        s.avail_out = static_cast<uInt>(buf.size());
        r = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), buf.data(), buf.data() + (buf.size() - s.avail_out));
    } while (r == Z_OK);
    inflateEnd(&s);
    if (result)
        *result = r;
    return out;
}

// One deflate() call with Z_FINISH is enough because the buffer has deflateBound() bytes, the
// worst case for this input. The buffer is then cut to total_out, as the real size is usually far
// smaller.
std::vector<std::uint8_t> zlibDeflate(const std::vector<std::uint8_t>& in, int level) {
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&s, in.size()));
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Compresses through the engine's block interface, in blocks of blockSize, as the archive writer does.
std::vector<std::uint8_t> engineDeflate(const std::vector<std::uint8_t>& data, int level,
                                        std::size_t blockSize, std::uint32_t* crcOut = nullptr) {
    const LevelSettings ls = levelSettings(level);
    auto comp = DeflateInit(zipEngine());
    // The checksum travels between calls as the raw, uninverted register: it starts with all bits
    // set, each block continues it, and only the value handed to the caller is inverted.
    std::uint32_t crc = 0xFFFFFFFFu;
    std::vector<std::uint8_t> out;
    std::size_t off = 0;
    // The test sits at the end so that empty data still pass once, with a length of 0 and final
    // set. With a plain while loop, empty input would give no stream at all.
    do {
        const std::size_t n = std::min(blockSize, data.size() - off);
        DeflateParams p;
        p.input = data.data() + off;
        p.inputLength = static_cast<std::uint32_t>(n);
        // True for just the last block: 50000 bytes in blocks of 300 make 166 full blocks and one
        // of 200, and only there does 49800 + 200 reach the size. An input that is an exact
        // multiple ends on a full block, with no empty one after it.
        p.final = off + n == data.size();
        p.greedy = ls.greedy;
        p.tuning1 = ls.tuning1;
        p.tuning2 = ls.tuning2;
        EXPECT_TRUE(DeflateBlock(*comp, p, crc, level));
        out.insert(out.end(), p.output.begin(), p.output.end());
        off += n;
    } while (off < data.size());
    DeflateFree(comp);
    if (crcOut)
        *crcOut = ~crc;
    return out;
}

// Feeds the stream in pieces of chunk bytes to one decoder, which must keep its state between
// calls, as pieces may split a code anywhere. On an error it returns false at once: out keeps the
// bytes decoded so far, while finished and crcOut are not set. Cut input is no error here, so
// callers must look at finished to tell a whole stream from a partial one.
bool engineInflate(const std::vector<std::uint8_t>& in, std::size_t chunk, std::vector<std::uint8_t>& out,
                   bool* finished = nullptr, std::uint32_t* crcOut = nullptr) {
    auto dec = InflateInit(zipEngine());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t off = 0; off < in.size(); off += chunk) {
        InflateParams p;
        p.input = in.data() + off;
        p.inputLength = static_cast<std::uint32_t>(std::min(chunk, in.size() - off));
        if (!InflateBlock(*dec, p, crc))
            return false;
        out.insert(out.end(), p.output.begin(), p.output.end());
    }
    if (finished)
        *finished = dec->inflater.finished();
    if (crcOut)
        *crcOut = ~crc;
    return true;
}

} // namespace

TEST(ZipCrc32, CheckValueAndContinuation) {
    cZipArchive zip;
    const std::string digits = "123456789";
    // 0xCBF43926 is the published check value of the common CRC-32 for these nine digits.
    EXPECT_EQ(zip.CalcCrc32Array({digits.begin(), digits.end()}), 0xCBF43926u);
    EXPECT_EQ(zip.CalcCrc32Array({}), 0u);

    const auto data = ziptest::randomBytes(100003, 7);
    std::uint32_t running = 0xFFFFFFFFu;
    // The odd split makes the second call start at an odd offset with 50002 bytes left, so a
    // mistake in carrying the register over would show against the one-pass result.
    zip.CalcCrc32Ptr(data.data(), 50001, running);
    zip.CalcCrc32Ptr(data.data() + 50001, data.size() - 50001, running);
    EXPECT_EQ(~running, zip.CalcCrc32Array(data));
    EXPECT_EQ(~running, static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
}

TEST(ZipCrc32, MatchesZlibOnEveryAlignmentAndLength) {
    const auto data = ziptest::randomBytes(300, 3);
    // Lengths start at 0 and grow by 13. As 13 shares no factor with 8, they leave each possible
    // remainder of 8 for every start, which covers the odd bytes before and after any word-wise
    // loop.
    for (std::size_t start = 0; start < 8; ++start)
        for (std::size_t len = 0; len + start <= data.size(); len += 13)
            EXPECT_EQ(crc32Of(data.data() + start, len),
                      static_cast<std::uint32_t>(crc32(0, data.data() + start, static_cast<uInt>(len))));
}

TEST(ZipDeflate, EveryLevelRoundTripsThroughZlibAndOurInflate) {
    // The inputs differ in how they meet the 64 KiB blocks: 300000 bytes need five, a single byte
    // fills almost nothing, and 65536 * 2 + 17 leaves a last block of just 17 bytes. The run of
    // one letter favours long matches, the random bytes hardly any.
    const std::vector<std::vector<std::uint8_t>> inputs = {ziptest::textLike(300000, 1),
                                                           ziptest::randomBytes(150000, 2),
                                                           std::vector<std::uint8_t>(200000, 'a'),
                                                           {'x'},
                                                           ziptest::textLike(65536 * 2 + 17, 9)};
    for (int level = 1; level <= 9; ++level) {
        for (const auto& in : inputs) {
            SCOPED_TRACE("level " + std::to_string(level) + " size " + std::to_string(in.size()));
            std::uint32_t crc = 0;
            const auto packed = engineDeflate(in, level, 65536, &crc);
            // The engine computes the checksum over the uncompressed bytes while deflating, so it
            // must equal that of the input, and later that of the inflated output.
            EXPECT_EQ(crc, crc32Of(in.data(), in.size()));
            int zr = 0;
            EXPECT_EQ(zlibInflate(packed, &zr), in);
            EXPECT_EQ(zr, Z_STREAM_END);
            std::vector<std::uint8_t> back;
            bool finished = false;
            std::uint32_t inflCrc = 0;
            ASSERT_TRUE(engineInflate(packed, 65536, back, &finished, &inflCrc));
            EXPECT_TRUE(finished);
            EXPECT_EQ(back, in);
            EXPECT_EQ(inflCrc, crc);
        }
    }
}

TEST(ZipDeflate, CompressesTextAboutAsWellAsZlib) {
    const auto text = ziptest::textLike(1 << 20, 5);
    const auto ours = engineDeflate(text, 6, 65536);
    const auto ref = zlibDeflate(text, 6);
    EXPECT_LT(static_cast<double>(ours.size()), 1.05 * static_cast<double>(ref.size()));
    const auto random = ziptest::randomBytes(1 << 18, 6);
    // Incompressible data go out as stored blocks: a few bytes of overhead per block.
    EXPECT_LT(engineDeflate(random, 6, 65536).size(), random.size() + random.size() / 1000);
}

// The stream must not be empty even for no data: it needs an end marker, or a reader could not
// tell it from a cut one.
TEST(ZipDeflate, EmptyFinalBlockIsAValidStream) {
    const auto packed = engineDeflate({}, 6, 65536);
    EXPECT_FALSE(packed.empty());
    int zr = 0;
    EXPECT_TRUE(zlibInflate(packed, &zr).empty());
    EXPECT_EQ(zr, Z_STREAM_END);
    std::vector<std::uint8_t> back;
    bool finished = false;
    EXPECT_TRUE(engineInflate(packed, 1, back, &finished));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(back.empty());
}

TEST(ZipDeflate, SmallAndOddBlockSizesKeepOneStream) {
    const auto text = ziptest::textLike(50000, 11);
    // A block of 1 makes 50000 calls on one compressor. Only the last may end the stream,
    // otherwise zlib would stop early and return less than the text.
    for (std::size_t block : {1u, 7u, 300u, 4096u}) {
        const auto packed = engineDeflate(text, 6, block);
        EXPECT_EQ(zlibInflate(packed), text) << block;
    }
}

TEST(ZipInflate, EveryLevelInflatesWhenFedOneByteAtATime) {
    const auto text = ziptest::textLike(40000, 12);
    for (int level = 1; level <= 9; ++level) {
        std::vector<std::uint8_t> back;
        bool finished = false;
        ASSERT_TRUE(engineInflate(engineDeflate(text, level, 65536), 1, back, &finished)) << level;
        EXPECT_TRUE(finished);
        EXPECT_EQ(back, text) << level;
    }
}

TEST(ZipInflate, ReadsZlibStreamsOfEveryLevelAndChunking) {
    const auto text = ziptest::textLike(200000, 13);
    // Level 0 makes zlib write stored blocks, which take another path than the Huffman-coded ones.
    // Chunks of 1 and 3 bytes split block headers and codes across calls.
    for (int level : {0, 1, 6, 9}) {
        const auto packed = zlibDeflate(text, level);
        for (std::size_t chunk : {1u, 3u, 1000u, 65536u}) {
            std::vector<std::uint8_t> back;
            bool finished = false;
            ASSERT_TRUE(engineInflate(packed, chunk, back, &finished)) << level << " " << chunk;
            EXPECT_TRUE(finished);
            EXPECT_EQ(back, text);
        }
    }
}

TEST(ZipInflate, CorruptStreamsFailCleanly) {
    const auto text = ziptest::textLike(20000, 14);
    const auto packed = zlibDeflate(text, 6);
    // Block type 3 is reserved; a stored block whose length check is wrong; a distance before the start.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {0x07}, {0x01, 0x05, 0x00, 0x05, 0x00}, {0x03, 0x02, 0x00}};
    // The bytes are read from the lowest bit. 0x07 is a final block with type bits 11. The second
    // has a length of 5 followed by 5 again, where the complement 0xFFFA belongs. The third is a
    // final block with fixed codes: 0000001 is a match of length 3, then 00000 is distance 1, with
    // no output yet to copy from.
    for (const auto& b : bad) {
        std::vector<std::uint8_t> out;
        EXPECT_FALSE(engineInflate(b, 65536, out)) << int(b[0]);
    }
    // Flipped bits anywhere: either an error or some output, never a crash or a hang.
    for (std::size_t i = 0; i < packed.size(); i += 97) {
        auto damaged = packed;
        damaged[i] ^= 0x5A;
        std::vector<std::uint8_t> out;
        engineInflate(damaged, 4096, out);
    }
    // A truncated stream is not finished.
    std::vector<std::uint8_t> out;
    // Starts as true so that the check below proves the decoder's own answer was stored.
    bool finished = true;
    ASSERT_TRUE(engineInflate({packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2)}, 65536,
                              out, &finished));
    EXPECT_FALSE(finished);
}

TEST(ZipInflate, OutputLimitStopsExpandingData) {
    const std::vector<std::uint8_t> zeros(10 << 20, 0);
    const auto packed = zlibDeflate(zeros, 9);
    Inflater inf;
    std::vector<std::uint8_t> out;
    // The limit of 1 MiB is reached after a tenth of the data. feed() then reports failure, so a
    // caller cannot take the shortened output for the whole.
    EXPECT_FALSE(inf.feed(packed.data(), packed.size(), out, 1 << 20));
    EXPECT_LE(out.size(), 1u << 20);
}

TEST(ZipInflate, OutputChunkPausesAndResumesWithoutLoss) {
    // Zeros (matches of 258 bytes), noise (stored blocks) and text, each handed over whole: every call
    // gives at most one chunk plus one match, and the calls without new input give the rest.
    const std::vector<std::vector<std::uint8_t>> inputs = {std::vector<std::uint8_t>(3 << 20, 0),
                                                           ziptest::randomBytes(300000, 21),
                                                           ziptest::textLike(500000, 22)};
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        for (int level : {0, 1, 9}) {
            SCOPED_TRACE(std::to_string(k) + " level " + std::to_string(level));
            const auto packed = zlibDeflate(inputs[k], level);
            auto dec = InflateInit(zipEngine());
            InflateParams p;
            p.input = packed.data();
            p.inputLength = static_cast<std::uint32_t>(packed.size());
            p.outputChunk = 4096;
            std::vector<std::uint8_t> back;
            std::uint32_t crc = 0xFFFFFFFFu;
            int calls = 0;
            do {
                ASSERT_TRUE(InflateBlock(*dec, p, crc));
                // A match is not split at the chunk limit, so a call that stands just below 4096
                // bytes may still add one of 258.
                EXPECT_LE(p.output.size(), 4096u + 258u);
                back.insert(back.end(), p.output.begin(), p.output.end());
                // The input was taken in by the first call. Passing it again would feed the same
                // bytes twice, so later calls give a length of 0 and only drain what is pending.
                p.inputLength = 0;
                ++calls;
            } while (p.pending);
            EXPECT_TRUE(dec->inflater.finished());
            EXPECT_EQ(back, inputs[k]);
            EXPECT_EQ(~crc, crc32Of(inputs[k].data(), inputs[k].size()));
            // Shows that the output really came in pieces: 3 MiB of zeros at no more than 4354
            // bytes a call need at least 722 calls.
            EXPECT_GE(calls, static_cast<int>(inputs[k].size() / (4096 + 258)));
        }
    }
}

TEST(ZipHuffman, LengthsRespectTheLimitAndFormACompleteCode) {
    // Fibonacci frequencies force very deep trees without a limit.
    std::uint32_t freq[40];
    freq[0] = freq[1] = 1;
    // The sums stay within 32 bits: the last frequency is 102334155. Each symbol weighs about as
    // much as all the smaller ones together, so an unlimited tree would be up to 39 levels deep.
    for (int i = 2; i < 40; ++i)
        freq[i] = freq[i - 1] + freq[i - 2];
    for (int maxBits : {7, 15}) {
        std::uint8_t len[40];
        buildCodeLengths(freq, 40, maxBits, len);
        double kraft = 0;
        for (int i = 0; i < 40; ++i) {
            EXPECT_GE(len[i], 1);
            EXPECT_LE(len[i], maxBits);
            // A code of n bits uses up 1/2^n of the code space. A sum above 1 could not be
            // decoded, one below 1 leaves bit patterns without a meaning. Powers of two add up
            // exactly in a double, so comparing with 1.0 is sound.
            kraft += 1.0 / (1u << len[i]);
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0);
    }
    std::uint32_t single[30] = {};
    single[4] = 10;
    std::uint8_t len[30];
    buildCodeLengths(single, 30, 15, len);
    int used = 0;
    for (int i = 0; i < 30; ++i)
        used += len[i] ? 1 : 0;
    EXPECT_EQ(used, 2); // padded to a complete two-code set
}

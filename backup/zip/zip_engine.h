#pragma once
// The compression engine the archive object drives block by block: raw deflate and inflate, the
// per-level settings and the CRC-32. One engine serves the whole process; it holds no per-operation
// state besides the compressors and decompressors it hands out. Called on the archive's thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "backup/zip/zip_deflate.h"
#include "backup/zip/zip_inflate.h"

namespace sr::zip {

struct LevelSettings {
    bool greedy;
    std::int32_t tuning1; // hash-chain links searched
    std::int32_t tuning2; // match length that ends a search
};

// Settings for level 0 to 9 (the level is limited to that range first).
LevelSettings levelSettings(int level);

struct ZipEngine {
    const std::uint32_t* crcTables;
    const char* buildDate;
};

// The process-wide engine, set up on first use.
const ZipEngine& zipEngine();

struct DeflateParams {
    const std::uint8_t* input = nullptr;
    std::uint32_t inputLength = 0;
    std::vector<std::uint8_t> output; // set by the engine: this call's compressed bytes
    bool final = false;
    bool greedy = false;
    std::int32_t tuning1 = 0;
    std::int32_t tuning2 = 0;
};

struct InflateParams {
    const std::uint8_t* input = nullptr;
    std::uint32_t inputLength = 0;
    std::vector<std::uint8_t> output;   // set by the engine: this call's decompressed bytes
    std::size_t outputLimit = SIZE_MAX; // more output than this from one call is an error
    std::size_t outputChunk = SIZE_MAX; // a call pauses after about this much output...
    bool pending = false;               // ...and sets this: call again with no new input for the rest
};

struct Compressor {
    std::unique_ptr<Deflater> deflater; // made by the first block, which carries the level's settings
};
struct Decompressor {
    Inflater inflater;
};

std::unique_ptr<Compressor> DeflateInit(const ZipEngine& engine);
bool DeflateBlock(Compressor& compressor, DeflateParams& params, std::uint32_t& crc, int level);
// The parameters of one block at the level's settings.
inline DeflateParams deflateParams(const LevelSettings& ls, const std::uint8_t* input, std::uint32_t length,
                                   bool final) {
    DeflateParams p;
    p.input = input;
    p.inputLength = length;
    p.final = final;
    p.greedy = ls.greedy;
    p.tuning1 = ls.tuning1;
    p.tuning2 = ls.tuning2;
    return p;
}
void DeflateFree(std::unique_ptr<Compressor>& compressor);

std::unique_ptr<Decompressor> InflateInit(const ZipEngine& engine);
bool InflateBlock(Decompressor& decompressor, InflateParams& params, std::uint32_t& crc);

void Crc32Update(const ZipEngine& engine, const std::uint8_t* data, std::size_t length, std::uint32_t& crc);

} // namespace sr::zip

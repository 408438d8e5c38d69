#pragma once
// Raw deflate compressor (RFC 1951, no wrapper): LZ77 over a 32 KiB window with hash chains, greedy or
// lazy matching, and per block the cheapest of dynamic Huffman, fixed Huffman or stored coding.
// The input comes in blocks; the output continues one stream across the calls until the final block.
// One thread at a time per object.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sr::zip {

struct DeflateTuning {
    bool greedy = false;
    int maxChain = 16;   // hash-chain links followed per search
    int niceLength = 65; // a match this long ends the search
};

class Deflater {
public:
    explicit Deflater(const DeflateTuning& tuning);

    // Compresses len bytes and appends the compressed bytes ready so far to out. The call with final set
    // ends the stream (an empty final call gives a valid stream of its own).
    void compress(const std::uint8_t* data, std::size_t len, bool final, std::vector<std::uint8_t>& out);

private:
    struct Token {
        std::uint16_t dist;  // 0 for a literal
        std::uint16_t value; // literal byte, or match length
    };

    void process(bool flushAll);
    void processGreedy(std::size_t end);
    void processLazy(std::size_t end, bool flushAll);
    int longestMatch(std::size_t pos, std::uint32_t cand, int prevLen, std::size_t avail, int& dist) const;
    void insert(std::size_t pos);
    std::uint32_t hashAt(std::size_t pos) const;
    void slide();
    void emitBlock(bool last);
    void putBits(std::uint32_t bits, unsigned n);
    void alignToByte();

    DeflateTuning m_t;
    int m_maxLazy;
    int m_goodLength;
    std::vector<std::uint8_t> m_buf; // window history, then data not yet compressed
    std::size_t m_len = 0;           // valid bytes in m_buf
    std::size_t m_pos = 0;           // next position to look at
    std::uint32_t m_base;            // absolute position of m_buf[0] (hash chains hold absolute positions)
    std::vector<std::uint32_t> m_head;
    std::vector<std::uint32_t> m_prev;
    std::vector<Token> m_tokens;
    std::size_t m_blockStart = 0; // first byte the pending tokens cover
    std::size_t m_covered = 0;    // end of the bytes the pending tokens cover
    // lazy matching state carried between calls
    bool m_matchAvailable = false;
    int m_matchLen = kNoMatch;
    int m_matchDist = 0;

    std::vector<std::uint8_t>* m_out = nullptr;
    std::uint64_t m_bitBuf = 0;
    unsigned m_bitCount = 0;

    static constexpr int kNoMatch = 2;
};

} // namespace sr::zip

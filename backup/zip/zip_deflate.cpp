/*
 * Compresses a byte stream into DEFLATE blocks. Input is copied into a sliding buffer, where hash
 * chains of earlier positions supply match candidates; the greedy or the lazy parser turns the
 * bytes into literal and match tokens. When enough tokens are queued, or the buffer must slide, or
 * a call ends, they are written as a stored, fixed or dynamic block, whichever is estimated
 * smallest. Matches, unfinished lazy decisions and leftover bits carry over between calls, so the
 * pieces of one stream must arrive in order and end with a final call.
 */
#include "backup/zip/zip_deflate.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "backup/zip/zip_deflate_tables.h"
#include "backup/zip/zip_huffman.h"

namespace sr::zip {

namespace {

constexpr int kHashBits = 15;
constexpr std::size_t kHashSize = std::size_t{1} << kHashBits;
constexpr std::size_t kWin = kWindowSize;
constexpr std::size_t kBufCap = 4 * kWin;
constexpr std::size_t kBufPad = 16; // lets matching read a word past the data
// Bytes held back until more input comes, so that a match can reach full length and the next
// position can still be hashed; with matches of 3 to 258 bytes this is 262.
constexpr std::size_t kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr std::size_t kMaxTokens = 16384;
constexpr std::size_t kMaxStored = 65535;
constexpr std::uint32_t kTooFar = 4096; // a 3-byte match farther back costs more than literals
constexpr int kChainScale = 8;          // the level table counts chain links in steps of eight

struct CodeTables {
    std::array<std::uint8_t, 259> lengthCode{}; // match length -> length symbol - 257
    // Distances up to 256 have a slot each; farther ones share a slot per 128, which works because
    // their codes cover whole groups of 128. Distance 300 uses slot 256 + (299 >> 7) = 258.
    std::array<std::uint8_t, 512> distCode{};   // see distSymbol()
    std::array<std::uint8_t, 288> fixedLitLen{};
    std::array<std::uint16_t, 288> fixedLitCode{};
    std::array<std::uint8_t, 30> fixedDistLen{};
    std::array<std::uint16_t, 30> fixedDistCode{};
    CodeTables() {
        for (int code = 0; code < 29; ++code) {
            const int first = kLengthBase[code];
            const int last = code == 28 ? 258 : kLengthBase[code + 1] - 1;
            for (int len = first; len <= last && len <= 258; ++len)
                if (code == 28 || len != 258)
                    lengthCode[len] = static_cast<std::uint8_t>(code);
        }
        lengthCode[258] = 28;
        for (int code = 0; code < 30; ++code) {
            for (int d = kDistBase[code]; d < kDistBase[code] + (1 << kDistExtra[code]); ++d) {
                if (d <= 256)
                    distCode[d - 1] = static_cast<std::uint8_t>(code);
                else
                    distCode[256 + ((d - 1) >> 7)] = static_cast<std::uint8_t>(code);
            }
        }
        for (int s = 0; s < 288; ++s)
            fixedLitLen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        fixedDistLen.fill(5);
        buildCodes(fixedLitLen.data(), 288, fixedLitCode.data());
        buildCodes(fixedDistLen.data(), 30, fixedDistCode.data());
    }
    int distSymbol(unsigned dist) const {
        return dist <= 256 ? distCode[dist - 1] : distCode[256 + ((dist - 1) >> 7)];
    }
};

const CodeTables& tables() {
    static const CodeTables t;
    return t;
}

// The result is only compared for equality with another such load, so host byte order does not
// matter; memcpy permits an unaligned address.
inline std::uint16_t load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline int matchLength(const std::uint8_t* a, const std::uint8_t* b, int maxLen) {
    int len = 0;
    while (len + 8 <= maxLen) {
        std::uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        // The lowest differing byte in memory gives the match length. On a little-endian host, a
        // first set bit at 19 means 19 / 8 = 2 further bytes agree.
        const std::uint64_t diff = x ^ y;
        if (diff) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            return len + __builtin_clzll(diff) / 8;
#else
            return len + __builtin_ctzll(diff) / 8;
#endif
        }
        len += 8;
    }
    while (len < maxLen && a[len] == b[len])
        ++len;
    return len;
}

// One code-length symbol of the dynamic header (0..18) with its extra bits.
struct ClSym {
    std::uint8_t sym;
    std::uint8_t extra;
};

// Packs equal neighbouring code lengths into repeat symbols. A run of 140 zeros becomes symbol 18
// with extra 127 (138 zeros) and two plain zeros. Eight lengths of 8 become one plain 8, symbol 16
// with extra 3 (six repeats) and another plain 8; the first must be plain because 16 repeats the
// length before it.
void runLengthCode(const std::uint8_t* lengths, int n, std::vector<ClSym>& out) {
    int i = 0;
    while (i < n) {
        const std::uint8_t cur = lengths[i];
        int run = 1;
        while (i + run < n && lengths[i + run] == cur)
            ++run;
        i += run;
        if (cur == 0) {
            while (run >= 11) {
                const int r = std::min(run, 138);
                out.push_back({18, static_cast<std::uint8_t>(r - 11)});
                run -= r;
            }
            if (run >= 3) {
                out.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            out.push_back({cur, 0});
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                out.push_back({16, static_cast<std::uint8_t>(r - 3)});
                run -= r;
            }
        }
        while (run-- > 0)
            out.push_back({cur, 0});
    }
}

// Must agree with the run limits in runLengthCode: the largest extras are 6 - 3 = 3 in two bits,
// 10 - 3 = 7 in three and 138 - 11 = 127 in seven.
constexpr std::uint8_t kClExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

} // namespace

// Absolute positions start at 65536, so the zeros that fill m_head at first lie beyond the window
// and longestMatch drops them without a separate "empty" mark.
Deflater::Deflater(const DeflateTuning& tuning) : m_t(tuning), m_base(1u << 16) {
    m_t.maxChain = std::clamp(m_t.maxChain * kChainScale, 1, 4096);
    m_t.niceLength = std::clamp(m_t.niceLength, kMinMatch, kMaxMatch);
    // Lazy levels stop looking ahead once the match in hand is this long, and search less hard
    // beyond the good length.
    m_maxLazy = m_t.greedy ? m_t.niceLength : std::clamp(tuning.niceLength / 4, kMinMatch + 1, kMaxMatch);
    m_goodLength = std::clamp(tuning.niceLength / 8, 4, 32);
    m_buf.assign(kBufCap + kBufPad, 0);
    m_head.assign(kHashSize, 0);
    m_prev.assign(kWin, 0);
    m_tokens.reserve(kMaxTokens);
    tables();
}

[[gnu::always_inline]] inline std::uint32_t Deflater::hashAt(std::size_t pos) const {
    const std::uint32_t v = m_buf[pos] | (m_buf[pos + 1] << 8) | (m_buf[pos + 2] << 16);
    return (v * 0x9E3779B1u) >> (32 - kHashBits);
}

// Puts pos at the head of its hash chain and links it to the former head. Callers that want a
// candidate must read m_head first, or they get pos itself. The three bytes at pos must be
// present. m_prev is a ring: a slot is reused kWin positions later, so old links can lead to newer
// positions.
[[gnu::always_inline]] inline void Deflater::insert(std::size_t pos) {
    const std::uint32_t h = hashAt(pos);
    const std::uint32_t abs = m_base + static_cast<std::uint32_t>(pos);
    m_prev[abs & (kWin - 1)] = m_head[h];
    m_head[h] = abs;
}

// Walks the chain from cand for a match longer than prevLen. If none is found it returns prevLen
// and leaves dist alone, so dist counts only when the length grew. Since candidates are verified
// byte by byte, a stale link or a hash collision can cost time but cannot produce a wrong match.
int Deflater::longestMatch(std::size_t pos, std::uint32_t cand, int prevLen, std::size_t avail,
                           int& dist) const {
    const int maxLen = static_cast<int>(std::min<std::size_t>(kMaxMatch, avail));
    int best = prevLen;
    if (best >= maxLen)
        return best;
    const std::uint32_t cur = m_base + static_cast<std::uint32_t>(pos);
    const std::uint8_t* here = m_buf.data() + pos;
    const std::uint32_t* prev = m_prev.data();
    int chain = m_t.maxChain;
    if (prevLen >= m_goodLength)
        chain >>= 2; // already a good match: look less hard for a better one
    // A candidate must agree on its first two bytes and on the two bytes that would make it longer.
    const std::uint16_t start = load16(here);
    // These are the bytes at best - 1 and best. If either differs, the candidate cannot beat the
    // current best, so the full comparison is skipped. prevLen must therefore be at least 1.
    std::uint16_t end = load16(here + best - 1);
    while (chain-- > 0) {
        const std::uint32_t d = cur - cand;
        // Unsigned subtraction keeps the distance right even after absolute positions wrap past 32
        // bits. The test against pos keeps the candidate inside the buffer.
        if (d == 0 || d > kWin || d > pos)
            break;
        const std::uint8_t* there = here - d;
        if (load16(there + best - 1) == end && load16(there) == start) {
            const int len = 2 + matchLength(there + 2, here + 2, maxLen - 2);
            if (len > best) {
                best = len;
                dist = static_cast<int>(d);
                if (len >= m_t.niceLength || len >= maxLen)
                    break;
                end = load16(here + best - 1);
            }
        }
        const std::uint32_t next = prev[cand & (kWin - 1)];
        // A reused ring slot may name a position as near as this one or nearer; stopping here
        // prevents loops.
        if (cur - next <= d)
            break; // the chain must go strictly backwards
        cand = next;
    }
    return best;
}

// Takes the match found at each position at once, without checking whether the next position
// offers a longer one. Matching may carry m_pos past end, but not past m_len, because the match
// length is limited to the bytes available.
void Deflater::processGreedy(std::size_t end) {
    while (m_pos < end) {
        int len = 0, dist = 0;
        const bool hashable = m_pos + kMinMatch <= m_len;
        if (hashable) {
            const std::uint32_t cand = m_head[hashAt(m_pos)];
            insert(m_pos);
            len = longestMatch(m_pos, cand, kNoMatch, m_len - m_pos, dist);
            if (len == kMinMatch && static_cast<std::uint32_t>(dist) > kTooFar)
                len = 0;
        }
        if (len >= kMinMatch) {
            m_tokens.push_back({static_cast<std::uint16_t>(dist), static_cast<std::uint16_t>(len)});
            // The positions inside a longer match are left out of the chains, which saves time at
            // the cost of some later candidates.
            if (len <= m_maxLazy) {
                for (std::size_t p = m_pos + 1; p < m_pos + static_cast<std::size_t>(len); ++p)
                    if (p + kMinMatch <= m_len)
                        insert(p);
            }
            m_pos += static_cast<std::size_t>(len);
        } else {
            m_tokens.push_back({0, m_buf[m_pos]});
            ++m_pos;
        }
        m_covered = m_pos;
        if (m_tokens.size() >= kMaxTokens)
            emitBlock(false);
    }
}

// Delays each match by one position to see whether the next one is longer. m_matchLen and
// m_matchDist describe the match at m_pos - 1, and m_matchAvailable says that byte has no token
// yet. With m_maxLazy above 4, a match of 4 at position 10 followed by one of 6 at 11 sends byte
// 10 as a literal; at 12, if nothing longer turns up, the match of 6 is taken and m_pos becomes
// 17.
void Deflater::processLazy(std::size_t end, bool flushAll) {
    while (m_pos < end) {
        const bool hashable = m_pos + kMinMatch <= m_len;
        std::uint32_t cand = 0;
        if (hashable) {
            cand = m_head[hashAt(m_pos)];
            insert(m_pos);
        }
        const int prevLen = m_matchLen;
        const int prevDist = m_matchDist;
        m_matchLen = kNoMatch;
        // A previous match of m_maxLazy or more is not challenged: m_matchLen stays at kNoMatch,
        // so the branch below takes it.
        if (hashable && prevLen < m_maxLazy) {
            int dist = 0;
            const int len = longestMatch(m_pos, cand, prevLen, m_len - m_pos, dist);
            if (len > prevLen && !(len == kMinMatch && static_cast<std::uint32_t>(dist) > kTooFar)) {
                m_matchLen = len;
                m_matchDist = dist;
            }
        }
        if (prevLen >= kMinMatch && m_matchLen <= prevLen) {
            // The match found at the previous position is at least as good: take it.
            m_tokens.push_back({static_cast<std::uint16_t>(prevDist), static_cast<std::uint16_t>(prevLen)});
            const std::size_t stop = m_pos - 1 + static_cast<std::size_t>(prevLen);
            // m_pos - 1 and m_pos are already in the chains, so insertion resumes after them.
            for (std::size_t p = m_pos + 1; p < stop; ++p)
                if (p + kMinMatch <= m_len)
                    insert(p);
            m_pos = stop;
            m_covered = stop;
            m_matchAvailable = false;
            m_matchLen = kNoMatch;
            if (m_tokens.size() >= kMaxTokens)
                emitBlock(false);
        } else if (m_matchAvailable) {
            m_tokens.push_back({0, m_buf[m_pos - 1]});
            m_covered = m_pos;
            ++m_pos;
            if (m_tokens.size() >= kMaxTokens)
                emitBlock(false);
        } else {
            m_matchAvailable = true;
            ++m_pos;
        }
    }
    // Only a lone byte can be waiting here. A match needs at least three bytes before m_len, so
    // the loop has had another turn to settle it.
    if (flushAll && m_matchAvailable) {
        m_tokens.push_back({0, m_buf[m_pos - 1]});
        m_covered = m_pos;
        m_matchAvailable = false;
        m_matchLen = kNoMatch;
    }
}

void Deflater::process(bool flushAll) {
    std::size_t end = m_len;
    if (!flushAll) {
        if (m_len < kMinLookahead)
            return;
        end = m_len - kMinLookahead;
    }
    if (m_t.greedy)
        processGreedy(end);
    else
        processLazy(end, flushAll);
}

// Makes room by moving the last kWin + 1 bytes before m_pos, and all that follow, to the front.
// m_base grows by the same shift, so absolute positions stay valid and the hash chains need no
// rewriting. With a 32768-byte window, m_pos 130810 gives a shift of 98041 and becomes 32769.
void Deflater::slide() {
    emitBlock(false); // the raw bytes of pending tokens must stay in the buffer
    if (m_pos <= kWin + 1)
        return;
    const std::size_t shift = m_pos - kWin - 1;
    std::memmove(m_buf.data(), m_buf.data() + shift, m_len - shift);
    m_len -= shift;
    m_pos -= shift;
    m_blockStart -= shift;
    m_covered -= shift;
    m_base += static_cast<std::uint32_t>(shift);
}

// A call that is not final writes a block for the tokens found so far, but the held-back lookahead
// and up to 31 bits stay inside until a later call. Empty input with final set still yields a
// valid stream: an end mark in a fixed block, the bytes 03 00.
void Deflater::compress(const std::uint8_t* data, std::size_t len, bool final,
                        std::vector<std::uint8_t>& out) {
    m_out = &out;
    std::size_t off = 0;
    while (off < len) {
        if (m_len == kBufCap)
            slide();
        const std::size_t n = std::min(kBufCap - m_len, len - off);
        std::memcpy(m_buf.data() + m_len, data + off, n);
        m_len += n;
        off += n;
        process(false);
    }
    if (final) {
        process(true);
        emitBlock(true);
        alignToByte();
    } else if (!m_tokens.empty()) {
        emitBlock(false);
    }
    m_out = nullptr;
}

// Appends the low n bits, first bit lowest, and flushes four bytes once 32 are waiting. Fewer than
// 32 remain between calls, so up to 32 more fit. The value must have no bits set above n, or they
// would corrupt what follows.
void Deflater::putBits(std::uint32_t bits, unsigned n) {
    m_bitBuf |= static_cast<std::uint64_t>(bits) << m_bitCount;
    m_bitCount += n;
    if (m_bitCount >= 32) {
        const std::uint32_t word = static_cast<std::uint32_t>(m_bitBuf);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                   static_cast<std::uint8_t>(word >> 16),
                                   static_cast<std::uint8_t>(word >> 24)};
        m_out->insert(m_out->end(), b, b + 4);
        m_bitBuf >>= 32;
        m_bitCount -= 32;
    }
}

void Deflater::alignToByte() {
    // Rounds up with zero bits: 11 waiting bits become 16 and leave as two bytes.
    m_bitCount = (m_bitCount + 7) & ~7u;
    while (m_bitCount > 0) {
        m_out->push_back(static_cast<std::uint8_t>(m_bitBuf));
        m_bitBuf >>= 8;
        m_bitCount -= 8;
    }
}

// Prices the queued tokens in all three block forms, then writes the cheapest. Without tokens it
// writes nothing, unless the stream is ending and needs its last block.
void Deflater::emitBlock(bool last) {
    if (m_tokens.empty() && !last)
        return;
    const CodeTables& t = tables();
    std::uint32_t litFreq[288] = {};
    std::uint32_t distFreq[30] = {};
    std::uint64_t extraBits = 0;
    for (const Token& tok : m_tokens) {
        if (tok.dist == 0) {
            ++litFreq[tok.value];
        } else {
            const int lc = t.lengthCode[tok.value];
            ++litFreq[257 + lc];
            const int dc = t.distSymbol(tok.dist);
            ++distFreq[dc];
            extraBits += kLengthExtra[lc] + kDistExtra[dc];
        }
    }
    // The end-of-block symbol occurs once in each coded block and so needs a code.
    litFreq[256] = 1;

    std::uint8_t litLen[286], distLen[30];
    buildCodeLengths(litFreq, kLitLenCodes, kMaxCodeBits, litLen);
    buildCodeLengths(distFreq, kDistCodes, kMaxCodeBits, distLen);
    int hlit = kLitLenCodes;
    // Trailing unused lengths are not sent, but the header counts from 257 and from 1, so symbol
    // 256 and one distance length must remain.
    while (hlit > 257 && litLen[hlit - 1] == 0)
        --hlit;
    int hdist = kDistCodes;
    while (hdist > 1 && distLen[hdist - 1] == 0)
        --hdist;

    std::vector<ClSym> cl;
    runLengthCode(litLen, hlit, cl);
    runLengthCode(distLen, hdist, cl);
    std::uint32_t clFreq[19] = {};
    for (const ClSym& c : cl)
        ++clFreq[c.sym];
    std::uint8_t clLen[19];
    buildCodeLengths(clFreq, 19, kMaxCodeLengthBits, clLen);
    int hclen = 19;
    while (hclen > 4 && clLen[kCodeLengthOrder[hclen - 1]] == 0)
        --hclen;

    std::uint64_t dynBits = 3 + 5 + 5 + 4 + 3ull * hclen + extraBits;
    for (const ClSym& c : cl)
        dynBits += clLen[c.sym] + kClExtraBits[c.sym];
    // Extra bits cost the same under fixed and dynamic codes, so both totals include them.
    std::uint64_t fixedBits = 3 + extraBits;
    for (int s = 0; s < kLitLenCodes; ++s) {
        dynBits += static_cast<std::uint64_t>(litFreq[s]) * litLen[s];
        fixedBits += static_cast<std::uint64_t>(litFreq[s]) * t.fixedLitLen[s];
    }
    for (int s = 0; s < kDistCodes; ++s) {
        dynBits += static_cast<std::uint64_t>(distFreq[s]) * distLen[s];
        fixedBits += static_cast<std::uint64_t>(distFreq[s]) * t.fixedDistLen[s];
    }
    const std::size_t raw = m_covered - m_blockStart;
    // Each piece is charged its worst case of 7 padding bits. For 70000 raw bytes that is two
    // pieces: 560000 + 2 * 42 = 560084 bits.
    const std::uint64_t storedBits = raw * 8ull + ((raw + kMaxStored - 1) / kMaxStored) * (3 + 7 + 32);

    // A tie goes to the stored form. An empty final block has no raw bytes and must take the coded
    // path, since the loop below would write nothing for it.
    if (raw > 0 && storedBits <= std::min(dynBits, fixedBits)) {
        const std::uint8_t* p = m_buf.data() + m_blockStart;
        std::size_t left = raw;
        while (left > 0) {
            const std::size_t n = std::min(left, kMaxStored);
            left -= n;
            // Three bits hold the last-block flag and block type 0. Only the final piece may carry
            // the flag, or a decoder would stop early. The alignment that follows also empties the
            // bit buffer, which must happen before bytes are appended directly to m_out.
            putBits((last && left == 0) ? 1u : 0u, 3);
            alignToByte();
            const std::uint8_t hdr[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                         static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>((~n) >> 8)};
            m_out->insert(m_out->end(), hdr, hdr + 4);
            m_out->insert(m_out->end(), p, p + n);
            p += n;
        }
    } else {
        const bool dynamic = dynBits < fixedBits;
        std::uint16_t litCode[288], distCode[30];
        const std::uint8_t* ll;
        const std::uint8_t* dl;
        if (dynamic) {
            buildCodes(litLen, kLitLenCodes, litCode);
            buildCodes(distLen, kDistCodes, distCode);
            ll = litLen;
            dl = distLen;
            putBits(last ? 1u : 0u, 1);
            putBits(2, 2);
            putBits(static_cast<std::uint32_t>(hlit - 257), 5);
            putBits(static_cast<std::uint32_t>(hdist - 1), 5);
            putBits(static_cast<std::uint32_t>(hclen - 4), 4);
            for (int i = 0; i < hclen; ++i)
                putBits(clLen[kCodeLengthOrder[i]], 3);
            std::uint16_t clCode[19];
            buildCodes(clLen, 19, clCode);
            for (const ClSym& c : cl) {
                putBits(clCode[c.sym], clLen[c.sym]);
                if (kClExtraBits[c.sym])
                    putBits(c.extra, kClExtraBits[c.sym]);
            }
        } else {
            std::memcpy(litCode, t.fixedLitCode.data(), sizeof(litCode));
            std::memcpy(distCode, t.fixedDistCode.data(), sizeof(distCode));
            ll = t.fixedLitLen.data();
            dl = t.fixedDistLen.data();
            putBits(last ? 1u : 0u, 1);
            putBits(1, 2);
        }
        // A match goes out as length symbol, length extra bits, distance symbol, distance extra
        // bits. Length 14 at distance 300 is symbol 266 with one extra bit of 1, then distance
        // symbol 16 with seven extra bits holding 300 - 257 = 43.
        for (const Token& tok : m_tokens) {
            if (tok.dist == 0) {
                putBits(litCode[tok.value], ll[tok.value]);
            } else {
                const int lc = t.lengthCode[tok.value];
                putBits(litCode[257 + lc], ll[257 + lc]);
                if (kLengthExtra[lc])
                    putBits(tok.value - kLengthBase[lc], kLengthExtra[lc]);
                const int dc = t.distSymbol(tok.dist);
                putBits(distCode[dc], dl[dc]);
                if (kDistExtra[dc])
                    putBits(tok.dist - kDistBase[dc], kDistExtra[dc]);
            }
        }
        putBits(litCode[256], ll[256]);
    }
    m_tokens.clear();
    // The next block starts where the tokens ended, not at m_pos: a byte the lazy parser still
    // holds belongs to the next block.
    m_blockStart = m_covered;
}

} // namespace sr::zip

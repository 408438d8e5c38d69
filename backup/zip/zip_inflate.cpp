/*
 * Decompresses a raw deflate stream that may arrive in pieces of any size. feed appends the new
 * bytes to m_in, then run steps through the block header, stored bytes or Huffman codes until the
 * stream ends, input runs short or the output chunk is full. Output goes to m_hist, which is also
 * the window that matches copy from; feed then hands over the new part and keeps the last window.
 * When input ends inside a header or symbol, the bit position goes back to its start and the next
 * call reads it again.
 */
#include "backup/zip/zip_inflate.h"

#include <algorithm>
#include <cstring>

#include "backup/zip/zip_deflate_tables.h"

namespace sr::zip {

namespace {
// Must agree with the size of Huffman::fast, which the class declares as 1 << 10.
constexpr unsigned kFastBits = 10;

// kReversed[v]: the kFastBits bits of v in reverse order.
struct ReversedBits {
    std::uint16_t v[1 << kFastBits];
    constexpr ReversedBits() : v() {
        for (unsigned c = 0; c < (1u << kFastBits); ++c) {
            unsigned r = 0;
            for (unsigned i = 0; i < kFastBits; ++i)
                r |= ((c >> i) & 1u) << (kFastBits - 1 - i);
            v[c] = static_cast<std::uint16_t>(r);
        }
    }
    constexpr std::uint16_t operator[](unsigned c) const { return v[c]; }
};
constexpr ReversedBits kReversed;
} // namespace

// Prepares both ways of decoding from code lengths 0 to 15, for n up to 288. An incomplete set of
// codes is accepted; decodeSymbol reports Bad if the input then holds a pattern that has no
// symbol.
bool Inflater::Huffman::build(const std::uint8_t* lengths, int n) {
    std::memset(count, 0, sizeof(count));
    std::memset(fast, 0, sizeof(fast));
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    count[0] = 0;
    // left counts the codes still free at each length. Three symbols of length 1 give 2 - 3 = -1,
    // so the set is refused before its codes could index past the fast table.
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        left <<= 1;
        left -= count[len];
        if (left < 0)
            return false; // over-subscribed
    }
    // symbols ends up sorted by code length and then by symbol value, the order in which
    // decodeSymbol counts through the codes.
    std::uint16_t offs[16];
    offs[1] = 0;
    for (int len = 1; len < kMaxCodeBits; ++len)
        offs[len + 1] = offs[len] + count[len];
    for (int s = 0; s < n; ++s)
        if (lengths[s])
            symbols[offs[lengths[s]]++] = static_cast<std::uint16_t>(s);

    // Fast table: canonical codes are sent most significant bit first, so the table is indexed by the
    // bit-reversed code.
    unsigned next[16];
    // next[len] is the first canonical code of each length. Lengths 2, 1, 3, 3 for symbols 0 to 3
    // give next[1] = 0, next[2] = 2 and next[3] = 6, hence the codes 10, 0, 110 and 111.
    unsigned code = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (int s = 0; s < n; ++s) {
        const unsigned len = lengths[s];
        if (len == 0)
            continue;
        const unsigned c = next[len]++;
        if (len > kFastBits)
            continue;
        // The reversed code lands in the low len bits, and the loop fills the entries for every
        // value of the bits above it. Code 110 becomes 768 after the shift and 3 after reversal,
        // so entries 3, 11, 19 and so on are set, 128 in all.
        const unsigned rev = kReversed[c << (kFastBits - len)];
        for (unsigned fill = rev; fill < (1u << kFastBits); fill += 1u << len)
            fast[fill] = static_cast<std::uint16_t>((s << 4) | len);
    }
    return true;
}

Inflater::Inflater() {
    // The later growth by doubling needs a size above zero to start from.
    m_hist.resize(2 * kWindowSize);
}

void Inflater::reset() {
    m_state = State::Header;
    m_overLimit = false;
    m_finalBlock = false;
    m_storedLeft = 0;
    m_in.clear();
    m_bitPos = 0;
    m_histLen = 0;
    m_callStart = 0;
    m_totalOut = 0;
    // This also drops the limit from setOutputChunk, so the caller has to set it again for the
    // next stream. m_lit and m_dist may stay, since a block header rebuilds them before codes
    // runs.
    m_chunk = SIZE_MAX;
    m_pending = false;
}

// Bits past the end of m_in read as 0, so callers must compare with bitsLeft() before they rely on
// the value. A shift of up to 7 still leaves 57 bits of the word.
std::uint32_t Inflater::peek(unsigned n) const {
    const std::size_t byte = static_cast<std::size_t>(m_bitPos >> 3);
    const unsigned shift = static_cast<unsigned>(m_bitPos & 7);
    std::uint64_t v = 0;
    if (byte + 8 <= m_in.size()) {
        std::memcpy(&v, m_in.data() + byte, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64(v);
#endif
    } else {
        for (std::size_t i = 0; byte + i < m_in.size() && i < 8; ++i)
            v |= static_cast<std::uint64_t>(m_in[byte + i]) << (8 * i);
    }
    return static_cast<std::uint32_t>((v >> shift) & ((1ull << n) - 1));
}

// A failed call leaves m_bitPos alone, but earlier calls for the same header or symbol have moved
// it; run and codes put it back.
bool Inflater::bits(unsigned n, std::uint32_t& value) {
    if (n == 0) {
        value = 0;
        return true;
    }
    if (bitsLeft() < n)
        return false;
    value = peek(n);
    m_bitPos += n;
    return true;
}

Inflater::Step Inflater::decodeSymbol(const Huffman& h, int& symbol) {
    const std::uint64_t avail = bitsLeft();
    const std::uint16_t e = h.fast[peek(kFastBits)];
    if (e) {
        const unsigned len = e & 15u;
        // The table index may include zero padding from peek. The entry counts only if its whole
        // code lies in real input.
        if (len > avail)
            return Step::NeedMore;
        m_bitPos += len;
        symbol = e >> 4;
        return Step::Ok;
    }
    const std::uint32_t window = peek(kMaxCodeBits);
    // first is the first code of the current length and index is its place in symbols. With the
    // codes 0, 10, 110, 111, the input 110 fails at length 1 (1 - 0) and length 2 (3 - 2), then
    // matches at length 3 with 6 - 6 = 0 and index 2.
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
        if (len > avail)
            return Step::NeedMore;
        code |= static_cast<int>((window >> (len - 1)) & 1u);
        const int cnt = h.count[len];
        if (code - first < cnt) {
            symbol = h.symbols[index + code - first];
            m_bitPos += len;
            return Step::Ok;
        }
        index += cnt;
        first = (first + cnt) << 1;
        code <<= 1;
    }
    // Reached only when 15 real bits match no code, which an incomplete set allows.
    return Step::Bad;
}

// Everything is collected in locals, because running short of input at any point makes run start
// the whole header again. m_lit and m_dist are replaced only once all lengths are read.
Inflater::Step Inflater::readDynamicTables() {
    std::uint32_t hlit, hdist, hclen;
    if (!bits(5, hlit) || !bits(5, hdist) || !bits(4, hclen))
        return Step::NeedMore;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    // The 5-bit fields can give up to 288 and 32, more than the lengths array below has room for.
    if (hlit > 286 || hdist > 30)
        return Step::Bad;
    std::uint8_t clLengths[19] = {};
    for (std::uint32_t i = 0; i < hclen; ++i) {
        std::uint32_t v;
        if (!bits(3, v))
            return Step::NeedMore;
        clLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(v);
    }
    Huffman cl;
    if (!cl.build(clLengths, 19))
        return Step::Bad;
    std::uint8_t lengths[286 + 30] = {};
    std::uint32_t n = 0;
    // Literal and distance lengths form one sequence, so a repeat may run from the first set into
    // the second. Only the total is a bound: with 257 + 1 lengths and n at 250, a repeat of 11 is
    // refused.
    while (n < hlit + hdist) {
        int sym;
        const Step s = decodeSymbol(cl, sym);
        if (s != Step::Ok)
            return s;
        if (sym < 16) {
            lengths[n++] = static_cast<std::uint8_t>(sym);
            continue;
        }
        std::uint32_t repeat;
        std::uint8_t value = 0;
        if (sym == 16) {
            // Symbol 16 repeats the previous length, and at the start there is none.
            if (n == 0)
                return Step::Bad;
            value = lengths[n - 1];
            if (!bits(2, repeat))
                return Step::NeedMore;
            repeat += 3;
        } else if (sym == 17) {
            if (!bits(3, repeat))
                return Step::NeedMore;
            repeat += 3;
        } else {
            if (!bits(7, repeat))
                return Step::NeedMore;
            repeat += 11;
        }
        if (n + repeat > hlit + hdist)
            return Step::Bad;
        while (repeat--)
            lengths[n++] = value;
    }
    if (lengths[256] == 0)
        return Step::Bad; // no end-of-block code
    if (!m_lit.build(lengths, static_cast<int>(hlit)))
        return Step::Bad;
    if (!m_dist.build(lengths + hlit, static_cast<int>(hdist)))
        return Step::Bad;
    return Step::Ok;
}

Inflater::Step Inflater::readHeader() {
    std::uint32_t final, type;
    if (!bits(1, final) || !bits(2, type))
        return Step::NeedMore;
    m_finalBlock = final != 0;
    if (type == 0) {
        // Stored data start on a byte boundary: position 11 becomes 16, while 16 stays. The end of
        // m_in is a multiple of 8 bits, so rounding cannot pass it.
        m_bitPos = (m_bitPos + 7) & ~std::uint64_t{7};
        m_state = State::StoredHeader;
        return Step::Ok;
    }
    if (type == 1) {
        // The fixed code gives lengths to 288 literal symbols, though codes rejects 286 and 287.
        // The 30 distance codes of 5 bits leave two patterns unused, which decodeSymbol turns into
        // Bad.
        std::uint8_t lengths[288 + 30];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        std::memset(lengths + 288, 5, 30);
        m_lit.build(lengths, 288);
        m_dist.build(lengths + 288, 30);
        m_state = State::Codes;
        return Step::Ok;
    }
    if (type == 2) {
        const Step s = readDynamicTables();
        if (s != Step::Ok)
            return s;
        m_state = State::Codes;
        return Step::Ok;
    }
    return Step::Bad;
}

bool Inflater::copyMatch(std::size_t dist, std::size_t length, std::size_t outLimit) {
    if (dist > m_histLen)
        return false; // reaches before the start of the data
    // Checked before anything is written, so a match that would cross the limit leaves no partial
    // output. m_overLimit tells this case from corrupt data.
    if (m_histLen - m_callStart + length > outLimit) {
        m_overLimit = true;
        return false;
    }
    while (m_histLen + length > m_hist.size())
        m_hist.resize(m_hist.size() * 2);
    // Pointers are taken after the resize, which may move the buffer.
    std::uint8_t* dst = m_hist.data() + m_histLen;
    const std::uint8_t* src = dst - dist;
    if (dist >= length) {
        std::memcpy(dst, src, length);
    } else {
        // Here source and target overlap, and the copy must go forward byte by byte so that it
        // reads what it has just written. Distance 1 and length 5 repeat the last byte five times.
        for (std::size_t i = 0; i < length; ++i)
            dst[i] = src[i];
    }
    m_histLen += length;
    return true;
}

Inflater::Step Inflater::codes(std::size_t outLimit) {
    for (;;) {
        if (m_histLen - m_callStart >= m_chunk)
            return Step::Full;
        // Fast path, while the input holds more than any one symbol can take: one word of bits serves
        // the whole symbol (at most 10 + 5 + 10 + 13 bits through the fast tables).
        const std::size_t byte = static_cast<std::size_t>(m_bitPos >> 3);
        if (byte + 16 <= m_in.size()) {
            std::uint64_t v;
            std::memcpy(&v, m_in.data() + byte, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            v = __builtin_bswap64(v);
#endif
            // At least 57 real bits remain after this shift, enough for the 38 a match can take
            // here.
            v >>= (m_bitPos & 7);
            const std::uint16_t e = m_lit.fast[v & ((1u << kFastBits) - 1)];
            if (e) {
                unsigned used = e & 15u;
                int sym = e >> 4;
                if (sym < 256) {
                    if (m_histLen - m_callStart >= outLimit) {
                        m_overLimit = true;
                        return Step::Bad;
                    }
                    if (m_histLen == m_hist.size())
                        m_hist.resize(m_hist.size() * 2);
                    m_hist[m_histLen++] = static_cast<std::uint8_t>(sym);
                    m_bitPos += used;
                    continue;
                }
                if (sym == 256) {
                    m_bitPos += used;
                    m_state = m_finalBlock ? State::Done : State::Header;
                    return Step::Ok;
                }
                sym -= 257;
                // Symbols 286 and 287 have codes in the fixed table but no length.
                if (sym >= 29)
                    return Step::Bad;
                const unsigned eb = kLengthExtra[sym];
                const std::size_t length = kLengthBase[sym] + ((v >> used) & ((1u << eb) - 1));
                used += eb;
                // m_bitPos has not moved yet, so if the distance code is too long for the table,
                // the careful path can decode the same symbol from its first bit.
                const std::uint16_t de = m_dist.fast[(v >> used) & ((1u << kFastBits) - 1)];
                if (de) {
                    used += de & 15u;
                    const int dsym = de >> 4;
                    if (dsym >= 30)
                        return Step::Bad;
                    const unsigned deb = kDistExtra[dsym];
                    const std::size_t dist = kDistBase[dsym] + ((v >> used) & ((1u << deb) - 1));
                    used += deb;
                    m_bitPos += used;
                    if (!copyMatch(dist, length, outLimit))
                        return Step::Bad;
                    continue;
                }
                // a distance code longer than the fast table: the careful path takes this symbol
            }
        }

        // A symbol is taken whole or not at all. If the input ends between a length and its
        // distance, the position returns here and the next feed decodes the length again.
        const std::uint64_t save = m_bitPos;
        int sym;
        Step s = decodeSymbol(m_lit, sym);
        if (s != Step::Ok) {
            m_bitPos = save;
            return s;
        }
        if (sym < 256) {
            if (m_histLen - m_callStart >= outLimit) {
                m_overLimit = true;
                return Step::Bad;
            }
            if (m_histLen == m_hist.size())
                m_hist.resize(m_hist.size() * 2);
            m_hist[m_histLen++] = static_cast<std::uint8_t>(sym);
            continue;
        }
        if (sym == 256) {
            m_state = m_finalBlock ? State::Done : State::Header;
            return Step::Ok;
        }
        sym -= 257;
        if (sym >= 29)
            return Step::Bad;
        std::uint32_t extra;
        if (!bits(kLengthExtra[sym], extra)) {
            m_bitPos = save;
            return Step::NeedMore;
        }
        const std::size_t length = kLengthBase[sym] + extra;
        int dsym;
        s = decodeSymbol(m_dist, dsym);
        if (s != Step::Ok) {
            m_bitPos = save;
            return s;
        }
        if (dsym >= 30)
            return Step::Bad;
        if (!bits(kDistExtra[dsym], extra)) {
            m_bitPos = save;
            return Step::NeedMore;
        }
        if (!copyMatch(kDistBase[dsym] + extra, length, outLimit))
            return Step::Bad;
    }
}

// Runs until a state returns something other than Ok, or the stream is done. It does not enter
// Failed itself; feed does that on Bad.
Inflater::Step Inflater::run(std::size_t outLimit) {
    for (;;) {
        switch (m_state) {
        case State::Done:
            return Step::Ok;
        case State::Failed:
            return Step::Bad;
        case State::Header: {
            const std::uint64_t save = m_bitPos;
            const Step s = readHeader();
            if (s != Step::Ok) {
                m_bitPos = save;
                return s;
            }
            break;
        }
        case State::StoredHeader: {
            // The position is byte-aligned here, so the four bytes can be read straight from m_in.
            if (bitsLeft() < 32)
                return Step::NeedMore;
            const std::size_t byte = static_cast<std::size_t>(m_bitPos >> 3);
            const unsigned len = m_in[byte] | (m_in[byte + 1] << 8);
            const unsigned nlen = m_in[byte + 2] | (m_in[byte + 3] << 8);
            // The second field must be the complement of the first: length 5 goes with 0xFFFA.
            if ((len ^ 0xFFFFu) != nlen)
                return Step::Bad;
            m_bitPos += 32;
            m_storedLeft = len;
            m_state = State::Stored;
            break;
        }
        case State::Stored: {
            const std::size_t byte = static_cast<std::size_t>(m_bitPos >> 3);
            std::size_t n = m_in.size() - byte;
            if (n > m_storedLeft)
                n = m_storedLeft;
            const std::size_t produced = m_histLen - m_callStart;
            // A full chunk matters only if there are bytes to copy; with n = 0 an empty block can
            // still be finished.
            if (n > 0 && produced >= m_chunk)
                return Step::Full;
            // A match may have carried produced past m_chunk, making the difference wrap around. n
            // is 0 in that case, so the minimum stays 0.
            n = std::min(n, m_chunk - produced);
            if (m_histLen - m_callStart + n > outLimit) {
                m_overLimit = true;
                return Step::Bad;
            }
            while (m_histLen + n > m_hist.size())
                m_hist.resize(m_hist.size() * 2);
            // An empty vector may have a null data pointer, which memcpy does not accept even for
            // zero bytes.
            if (n)
                std::memcpy(m_hist.data() + m_histLen, m_in.data() + byte, n);
            m_histLen += n;
            m_bitPos += 8 * static_cast<std::uint64_t>(n);
            m_storedLeft -= static_cast<std::uint32_t>(n);
            if (m_storedLeft)
                return m_histLen - m_callStart >= m_chunk ? Step::Full : Step::NeedMore;
            m_state = m_finalBlock ? State::Done : State::Header;
            break;
        }
        case State::Codes: {
            const Step s = codes(outLimit);
            if (s != Step::Ok)
                return s;
            break;
        }
        }
    }
}

bool Inflater::feed(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out,
                    std::size_t outLimit) {
    if (m_state == State::Failed)
        return false;
    if (m_state == State::Done)
        return true; // bytes after the final block are not part of the stream
    if (len)
        m_in.insert(m_in.end(), data, data + len);
    m_callStart = m_histLen;
    const Step s = run(outLimit);
    // Nothing from the failing call is appended to out, not even bytes decoded before the error.
    if (s == Step::Bad) {
        m_state = State::Failed;
        return false;
    }
    m_pending = s == Step::Full;
    const std::size_t produced = m_histLen - m_callStart;
    out.insert(out.end(), m_hist.begin() + static_cast<std::ptrdiff_t>(m_callStart),
               m_hist.begin() + static_cast<std::ptrdiff_t>(m_histLen));
    m_totalOut += produced;
    // Distances reach back one window at most, so older output can go. With 40000 bytes held,
    // those from 7232 on move to the front; the ranges overlap, hence memmove.
    if (m_histLen > kWindowSize) {
        std::memmove(m_hist.data(), m_hist.data() + m_histLen - kWindowSize, kWindowSize);
        m_histLen = kWindowSize;
    }
    // Only whole bytes are dropped, and the offset within the next byte is kept: position 21 drops
    // 2 bytes and leaves 5.
    const std::size_t consumed = static_cast<std::size_t>(m_bitPos >> 3);
    m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(consumed));
    m_bitPos &= 7;
    if (m_state == State::Done)
        m_in.clear();
    return true;
}

} // namespace sr::zip

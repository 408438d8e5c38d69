#pragma once
// Raw deflate decompressor (RFC 1951, no wrapper). It keeps its state between calls, so the
// compressed data may be handed over in chunks cut anywhere, down to single bytes.
// One thread at a time per object.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sr::zip {

class Inflater {
public:
    Inflater();
    // Back to the start of a new stream, keeping the memory already held.
    void reset();

    // Decompresses one chunk and appends what it gave to out. At most outLimit bytes are produced by
    // this call; more is an error (it guards against data that expand without bound).
    // Returns false on corrupt data; the object is then unusable.
    bool feed(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out,
              std::size_t outLimit = SIZE_MAX);

    // Makes every later call stop once it has produced about this many bytes (a match may run up to
    // 258 bytes over); the unread input is kept and outputPending() says a call without new input
    // gives more. Keeps the memory of one call bounded, whatever the data expand to.
    void setOutputChunk(std::size_t bytes) { m_chunk = bytes ? bytes : 1; }
    bool outputPending() const { return m_pending; }
    // The last failed call had more output than its limit (the data themselves may be sound).
    bool overLimit() const { return m_overLimit; }

    // The final block has been read completely.
    bool finished() const { return m_state == State::Done; }
    std::uint64_t totalOut() const { return m_totalOut; }

    struct Huffman {
        std::uint16_t fast[1 << 10]; // (symbol << 4) | length for codes of up to 10 bits; 0 otherwise
        std::uint16_t count[16];
        std::uint16_t symbols[288];
        bool build(const std::uint8_t* lengths, int n);
    };

private:
    enum class State { Header, StoredHeader, Stored, Codes, Done, Failed };
    enum class Step { Ok, NeedMore, Full, Bad };

    Step run(std::size_t outLimit);
    Step readHeader();
    Step readDynamicTables();
    Step decodeSymbol(const Huffman& h, int& symbol);
    Step codes(std::size_t outLimit);
    bool copyMatch(std::size_t dist, std::size_t length, std::size_t outLimit);

    bool bits(unsigned n, std::uint32_t& value);
    std::uint32_t peek(unsigned n) const;
    std::uint64_t bitsLeft() const { return static_cast<std::uint64_t>(m_in.size()) * 8 - m_bitPos; }

    State m_state = State::Header;
    bool m_finalBlock = false;
    std::uint32_t m_storedLeft = 0;
    std::vector<std::uint8_t> m_in;   // unconsumed input
    std::uint64_t m_bitPos = 0;       // read position in m_in, in bits
    std::vector<std::uint8_t> m_hist; // last 32 KiB of output, then this call's output
    std::size_t m_histLen = 0;        // bytes held in m_hist
    std::size_t m_callStart = 0;      // where this call's output starts in m_hist
    std::uint64_t m_totalOut = 0;
    std::size_t m_chunk = SIZE_MAX; // output of one call before it pauses
    bool m_pending = false;         // the last call paused with output still to come
    bool m_overLimit = false;
    Huffman m_lit{};
    Huffman m_dist{};
};

} // namespace sr::zip

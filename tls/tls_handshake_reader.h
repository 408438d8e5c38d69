#pragma once
// Bounds-checked reading of one handshake message, shared by the client's and the server's state machines.
// Every failure is thrown as a Failure with its text and alert; pvTlsParseHandshake turns it into the
// parser's result.
#include "tls/tls_context.h"
#include "tls/tls_engine.h"
#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"

#include "tls/crypto_layer.h"

#include <cstdio>

#include <string>
#include <vector>

namespace sr::tls {

inline constexpr int32_t kDecodeErrorAlert = 50;
inline constexpr int32_t kDecryptErrorAlert = 51;

struct Failure {
    std::string text;
    int32_t alert;
};

[[noreturn]] inline void Fail(std::string text, int32_t alert) {
    throw Failure{std::move(text), alert};
}

inline std::string UnexpectedText(const TlsContext& ctx, int32_t type) {
    std::string text = "Unexpected message type for ";
    text += pvTlsStateText(ctx.State) + " state (" + pvTlsMessageTypeText(type) + ")";
    return text;
}

// Bounds-checked reading of one message: every read past the end is the size error, named after the last
// extension type read during this call.
struct Reader {
    const Bytes* data;
    int32_t pos;
    int32_t end;
    int32_t* lastExtension;

    [[noreturn]] void SizeError() const {
        if (*lastExtension >= 0)
            Fail(pvTlsFormat("Invalid data size for %1", pvTlsExtensionText(*lastExtension)),
                 kDecodeErrorAlert);
        Fail("Invalid data size", kDecodeErrorAlert);
    }
    void Need(int64_t count) const {
        if (count < 0 || pos + count > end)
            SizeError();
    }
    uint32_t Long(int width) {
        Need(width);
        uint32_t v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | (*data)[static_cast<size_t>(pos + i)];
        pos += width;
        return v;
    }
    Bytes Array(int32_t count) {
        Need(count);
        Bytes out(data->begin() + pos, data->begin() + pos + count);
        pos += count;
        return out;
    }
    // A length-prefixed block as its own reader; this one moves past it.
    Reader Block(int width) {
        const int32_t length = static_cast<int32_t>(Long(width));
        Need(length);
        Reader inner{data, pos, pos + length, lastExtension};
        pos += length;
        return inner;
    }
    Bytes BlockBytes(int width) {
        Reader b = Block(width);
        return b.Array(b.end - b.pos);
    }
    bool AtEnd() const { return pos >= end; }
    void ExpectEnd() const {
        if (pos != end)
            SizeError();
    }
    int32_t Remaining() const { return end - pos; }
};

struct Extension {
    int32_t type;
    Reader body;
};

inline std::vector<Extension> ReadExtensions(Reader& block) {
    std::vector<Extension> out;
    while (!block.AtEnd()) {
        const int32_t type = static_cast<int32_t>(block.Long(2));
        *block.lastExtension = type;
        out.push_back(Extension{type, block.Block(2)});
    }
    return out;
}

// "&H" and the number in upper-case hexadecimal, as version and suite numbers are quoted in errors.
inline std::string HexCode(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "&H%X", value);
    return buf;
}

// Notes a number (an extension or group the peer offered) under its key.
inline void AddKeyed(TlsCollection& c, int32_t number) {
    c.Add(static_cast<int64_t>(number), pvTlsNumberKey(number));
}

inline Bytes TranscriptHash(TlsContext& ctx) {
    Bytes h;
    pvTlsHandshakeHash(ctx, h);
    return h;
}

// A HelloRetryRequest replaces the first hello in the transcript by message_hash and its hash.
inline void ReplaceHelloByItsHash(TlsContext& ctx) {
    const Bytes hash = TranscriptHash(ctx);
    pvTlsResetHandshake(ctx);
    const Bytes header = {254, 0, 0, static_cast<uint8_t>(ctx.HashSize)};
    pvTlsAppendHandshake(ctx, header, 0, 4);
    pvTlsAppendHandshake(ctx, hash, 0, static_cast<int32_t>(hash.size()));
}

// The peer's Finished against the expected verify data.
inline void CompareVerifyData(const Bytes& expected, const Bytes& received) {
    if (expected.size() != received.size())
        Fail("Handshake verification failed", kDecodeErrorAlert);
    if (!CryptoConstantTimeEqual(expected.data(), received.data(), expected.size()))
        Fail("Handshake verification failed", kDecryptErrorAlert);
}

// The server's handling of one message at data[start, end) of the given type (states ExpectClientHello to
// PostHandshake).
void ServerHandleMessage(TlsContext& ctx, int32_t type, Reader& r, const Bytes& data, int32_t start,
                         int32_t end);

} // namespace sr::tls

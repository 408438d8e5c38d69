#pragma once
// Writing handshake messages into a TlsBuffer, shared by the client's and the server's builders.
#include "tls/tls_buffer.h"
#include "tls/tls_context.h"
#include "tls/tls_key_schedule.h"

#include <string_view>

namespace sr::tls {

// Opens a handshake message; returns where it starts, for the transcript.
inline int32_t MessageStart(TlsBuffer& buf, int32_t type) {
    const int32_t start = buf.Size;
    pvBufferWriteLong(buf, static_cast<uint32_t>(type), 1);
    pvBufferWriteBlockStart(buf, 3);
    return start;
}

inline void MessageEnd(TlsContext& ctx, TlsBuffer& buf, int32_t start) {
    pvBufferWriteBlockEnd(buf);
    pvTlsAppendHandshake(ctx, buf.Data, start, buf.Size - start);
}

inline void WriteExtensionHeader(TlsBuffer& buf, int32_t type) {
    pvBufferWriteLong(buf, static_cast<uint32_t>(type), 2);
    pvBufferWriteBlockStart(buf, 2);
}

// The text a TLS 1.3 CertificateVerify signs: 64 spaces, the context string, a zero byte, the transcript
// hash.
inline Bytes VerifyContent(std::string_view label, const Bytes& hash) {
    Bytes content;
    content.reserve(64 + label.size() + 1 + hash.size());
    content.assign(64, 0x20);
    for (char c : label)
        content.push_back(static_cast<uint8_t>(c));
    content.push_back(0);
    for (uint8_t b : hash)
        content.push_back(b);
    return content;
}

// The body of a Certificate message: this side's chain, leaf first (TLS 1.3: each entry with empty
// extensions).
inline void WriteCertificateList(const TlsContext& ctx, TlsBuffer& buf, bool tls13) {
    pvBufferWriteBlockStart(buf, 3);
    for (int32_t i = 0; i < ctx.LocalCertificates.Count(); ++i) {
        pvBufferWriteBlockStart(buf, 3);
        if (const Bytes* der = ValueBytes(*ctx.LocalCertificates.ItemAt(i)))
            pvBufferWriteArray(buf, *der);
        pvBufferWriteBlockEnd(buf);
        if (tls13)
            pvBufferWriteLong(buf, 0, 2);
    }
    pvBufferWriteBlockEnd(buf);
}

// CertificateVerify with the scheme and its signature.
inline void WriteCertificateVerify(TlsContext& ctx, TlsBuffer& buf, int32_t scheme, const Bytes& signature) {
    const int32_t start = MessageStart(buf, 15);
    pvBufferWriteLong(buf, static_cast<uint32_t>(scheme), 2);
    pvBufferWriteBlockStart(buf, 2);
    pvBufferWriteArray(buf, signature);
    pvBufferWriteBlockEnd(buf);
    MessageEnd(ctx, buf, start);
}

// A TLS 1.3 Finished: the HMAC of the transcript hash under this side's finished key.
inline void WriteTls13FinishedMessage(TlsContext& ctx, TlsBuffer& buf) {
    Bytes hash, key, verify;
    pvTlsHandshakeHash(ctx, hash);
    pvTlsHkdfExpandLabel(key, ctx.HashAlgo, ctx.LocalTrafficSecret, "finished", Bytes{}, ctx.HashSize);
    pvTlsGetHmac(verify, ctx.HashAlgo, key, hash);
    const int32_t start = MessageStart(buf, 20);
    pvBufferWriteArray(buf, verify);
    MessageEnd(ctx, buf, start);
}

// TLS 1.2: the keys this side's change_cipher_spec switches on.
inline void ActivatePendingLocalKeys(TlsContext& ctx) {
    ctx.LocalMacKey = ctx.PendingLocalMacKey;
    ctx.LocalKey = ctx.PendingLocalKey;
    ctx.LocalIV = ctx.PendingLocalIV;
    ctx.PendingLocalMacKey.clear();
    ctx.PendingLocalKey.clear();
    ctx.PendingLocalIV.clear();
    ctx.LocalSequence = 0;
    ctx.LocalEncryptThenMac = ctx.MacSize >= 1 && pvTlsHasRemoteExtension(ctx, 22);
}

} // namespace sr::tls

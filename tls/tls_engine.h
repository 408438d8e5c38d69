#pragma once
// The engine's entry points: what a socket calls to run one connection, client or server, over its record.
// The engine does no I/O: the caller hands in the bytes that arrived and sends what comes back. Every call
// that produces bytes appends them to the caller's array at its position, and on return the position is the
// new count and the array exactly that long.
#include "tls/tls_context.h"

#include <string>
#include <vector>

namespace sr::tls {

// A fresh client record (every earlier value released). False, with the error recorded on ctx and ctx Closed,
// when the crypto layer cannot be used.
bool TlsClientInit(TlsContext& ctx, const std::string& remoteHostName, int32_t localFeatures, TlsOwner* owner,
                   const std::string& alpnProtocols);
// A fresh server record waiting for the client's hello, presenting this chain (leaf first) and key;
// alpnProtocols lists the server's protocols in preference order, separated by "|".
bool TlsServerInit(TlsContext& ctx, const std::string& remoteHostName, const TlsCollection& localCertificates,
                   const TlsCollection& localPrivateKey, const std::string& alpnProtocols,
                   int32_t localFeatures);
void TlsSessionClose(TlsContext& ctx);

// inputSize -1 takes the whole of input. The first call after init writes the ClientHello and ignores input.
// False on failure, except that an error with alert 42 or 46 returns true (the record is Closed all the
// same).
bool TlsHandshake(TlsContext& ctx, const Bytes& input, int32_t inputSize, Bytes& output, int32_t& outputPos);
// Decrypts received records, appending the application data to plainText at plainSize. With no input, hands
// over data already decrypted.
bool TlsReceive(TlsContext& ctx, const Bytes& input, int32_t inputSize, Bytes& plainText, int32_t& plainSize,
                Bytes& output, int32_t& outputPos);
// Application data in records of at most 16384 bytes; size -1 takes the whole array.
bool TlsSend(TlsContext& ctx, const Bytes& plainText, int32_t size, Bytes& output, int32_t& outputPos);
// A close_notify; the record is then in Shutdown.
bool TlsCloseNotify(TlsContext& ctx, Bytes& output, int32_t& outputPos);
// A fatal alert for what the caller refused after the engine accepted it (the server's certificate); the
// record is then Closed.
bool TlsFatalAlert(TlsContext& ctx, int32_t alertCode, Bytes& output, int32_t& outputPos);

// The last error's text, with the alert's name appended when it carries one.
std::string TlsLastErrorText(const TlsContext& ctx, int32_t& errNumber, std::string& errSource);
std::string TlsLastErrorText(const TlsContext& ctx);

inline bool TlsStateClosed(const TlsContext& ctx) {
    return ctx.State == kStateClosed;
}
inline bool TlsStateStarted(const TlsContext& ctx) {
    return ctx.State > kStateClosed;
}
inline bool TlsStateReady(const TlsContext& ctx) {
    return ctx.State > kStateExpectClientFinished;
}
inline bool TlsStateShutdown(const TlsContext& ctx) {
    return ctx.State == kStateShutdown;
}

// Text tables: "Unknown (N)" for numbers they do not hold.
std::string pvTlsAlertText(int32_t alertCode);
std::string pvTlsStateText(int32_t state);
std::string pvTlsMessageTypeText(int32_t type);
std::string pvTlsExtensionText(int32_t type);

// The client's handshake messages and flights (appended to buffer, the record's SendBuffer).
void pvTlsBuildClientHello(TlsContext& ctx, TlsBuffer& buffer);
void pvTlsBuildClientLegacyKeyExchange(TlsContext& ctx, TlsBuffer& buffer);
void pvTlsBuildClientHandshakeFinished(TlsContext& ctx, TlsBuffer& buffer, bool postHandshake);
// The server's flights: ServerHello or HelloRetryRequest; the TLS 1.2 Certificate, ServerKeyExchange and
// ServerHelloDone; the TLS 1.3 encrypted flight through Finished; the TLS 1.2 change_cipher_spec and
// Finished.
void pvTlsBuildServerHello(TlsContext& ctx, TlsBuffer& buffer);
void pvTlsBuildServerLegacyKeyExchange(TlsContext& ctx, TlsBuffer& buffer);
void pvTlsBuildServerHandshakeFinished(TlsContext& ctx, TlsBuffer& buffer);
void pvTlsBuildServerLegacyFinished(TlsContext& ctx, TlsBuffer& buffer);
// The signature schemes the client offers, in order.
const std::vector<int32_t>& pvTlsOfferedSignatureSchemes();

// The handshake state machine (client or server, by the record): parses the messages of buffer from its read
// position to end.
bool pvTlsParseHandshake(TlsContext& ctx, TlsBuffer& buffer, int32_t end, int32_t recordVersion,
                         std::string& errorText, int32_t& alertCode);

} // namespace sr::tls

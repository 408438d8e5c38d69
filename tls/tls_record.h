#pragma once
// The record layer: framing and protecting outgoing records with the current local keys, and taking the
// received stream apart into records, removing their protection and handing each record's content on by type.
#include "tls/tls_context.h"

#include <string>

namespace sr::tls {

// Opens a record of the content type in buf (protected when LocalKey is set). Close it with
// pvBufferWriteRecordEnd after writing its content; LocalKey must not change in between. With a source, the
// first sourceSize bytes of the content were only reserved: they are taken from source as they are sealed.
void pvBufferWriteRecordStart(TlsBuffer& buf, int32_t contentType, TlsContext& ctx);
void pvBufferWriteRecordEnd(TlsBuffer& buf, TlsContext& ctx, const uint8_t* source = nullptr,
                            int32_t sourceSize = 0);

// One whole TLS 1.3 record under LocalKey carrying source[0, size) and then contentType as its inner type,
// laid out and sealed in one pass; on a failure the buffer holds nothing of it.
void pvBufferWriteSealedRecord(TlsBuffer& buf, TlsContext& ctx, int32_t contentType, const uint8_t* source,
                               int32_t size);

// Appends count received bytes to ReceiveBuffer and processes every complete record; the bytes of an
// incomplete record stay at the front of ReceiveBuffer. False with a text and an alert code on the first
// failure.
bool pvTlsReceiveBytes(TlsContext& ctx, const Bytes& data, int32_t count, std::string& errorText,
                       int32_t& alertCode);
bool pvTlsParseRecord(TlsContext& ctx, TlsBuffer& buf, std::string& errorText, int32_t& alertCode);

// In place; with a source the first sourceSize bytes are read from there (AEAD only). Raises "Unsupported
// bulk type N" or "Encryption failed".
void pvTlsBulkEncrypt(int32_t bulkAlgo, const Bytes& nonce, const Bytes& key, const Bytes& ad, int32_t adPos,
                      int32_t adSize, Bytes& data, int32_t pos, int32_t size, const uint8_t* source = nullptr,
                      int32_t sourceSize = 0);
// In place, or with out (AEAD only) into out at outPos; for AEAD the size includes the 16-byte tag. False
// when decryption or authentication fails.
bool pvTlsBulkDecrypt(int32_t bulkAlgo, const Bytes& nonce, const Bytes& key, const Bytes& ad, int32_t adPos,
                      int32_t adSize, Bytes& data, int32_t pos, int32_t size, Bytes* out = nullptr,
                      int32_t outPos = 0);

// The handshake message parser the record layer hands handshake content to: it parses the messages of buffer
// from its read position up to end and leaves the position at the first incomplete message.
using TlsHandshakeParser = bool (*)(TlsContext& ctx, TlsBuffer& buffer, int32_t end, int32_t recordVersion,
                                    std::string& errorText, int32_t& alertCode);
// Installed once by the handshake state machine (and by tests); without one, handshake records are refused.
void pvTlsSetHandshakeParser(TlsHandshakeParser parser);

} // namespace sr::tls

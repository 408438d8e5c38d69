/*
 * Frames outgoing application data and alerts as records in the caller's buffer. Both builders
 * choose their path by protocol version and by whether a local key is set; a TLS 1.3 alert with a
 * key goes through pvTlsBuildApplicationData. Building an alert can also move the connection state
 * on and derive new secrets.
 */
#include "tls/tls_alert.h"

#include "tls/tls_error.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_record.h"

#include <algorithm>

namespace sr::tls {

void pvTlsBuildApplicationData(TlsContext& ctx, TlsBuffer& buffer, const Bytes& data, int32_t offset,
                               int32_t size, int32_t contentType) {
    // The sum is taken in 64 bits, so a large offset plus size cannot wrap past the check.
    if (size > 0 && (offset < 0 || static_cast<int64_t>(offset) + size > static_cast<int64_t>(data.size())))
        pvTlsRaiseError(kTlsErrorNumber, "pvTlsBuildApplicationData", "Data out of range");
    // The data is sealed from where it is, not copied into the record first.
    const uint8_t* source = size > 0 ? data.data() + offset : nullptr;
    const bool innerType = ctx.ProtocolVersion == kTls13;
    if (innerType && !ctx.LocalKey.empty()) {
        pvBufferWriteSealedRecord(buffer, ctx, contentType, source, std::max(size, 0));
        return;
    }
    pvBufferWriteRecordStart(buffer, 23, ctx);
    // Without a source the blob only reserves room, plus one byte for the inner type under TLS
    // 1.3; the source goes to pvBufferWriteRecordEnd.
    pvBufferWriteBlob(buffer, nullptr, std::max(size, 0) + (innerType ? 1 : 0));
    if (innerType)
        buffer.Data[static_cast<size_t>(buffer.Size) - 1] = static_cast<uint8_t>(contentType);
    pvBufferWriteRecordEnd(buffer, ctx, source, size);
}

void pvTlsBuildAlert(TlsContext& ctx, TlsBuffer& buffer, int32_t alertCode, int32_t level) {
    // The new state keeps a second alert from deriving the secrets again. This must come before
    // the key test below, so that the alert is built after the switch.
    if (ctx.State == kStateExpectClientFinished && ctx.ProtocolVersion == kTls13) {
        // A server that has sent its Finished talks under the application keys from here on.
        ctx.State = kStatePostHandshake;
        Bytes h;
        pvTlsHandshakeHash(ctx, h);
        pvTlsDeriveApplicationSecrets(ctx, h);
    }
    if (ctx.ProtocolVersion == kTls13 && !ctx.LocalKey.empty()) {
        // A fatal alert 40 becomes the bytes 2, 40 with inner type 21, inside a record of type 23.
        const Bytes body = {static_cast<uint8_t>(level), static_cast<uint8_t>(alertCode)};
        pvTlsBuildApplicationData(ctx, buffer, body, 0, 2, 21);
        return;
    }
    pvBufferWriteRecordStart(buffer, 21, ctx);
    pvBufferWriteLong(buffer, static_cast<uint32_t>(level));
    pvBufferWriteLong(buffer, static_cast<uint32_t>(alertCode));
    pvBufferWriteRecordEnd(buffer, ctx);
}

} // namespace sr::tls

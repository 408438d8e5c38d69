#pragma once
// The two record builders every layer needs: application-data records (TLS 1.3: with the inner content type)
// and alert records.
#include "tls/tls_context.h"

namespace sr::tls {

// One record of type 23 carrying data[offset, offset + size); under TLS 1.3 followed by the inner content
// type.
void pvTlsBuildApplicationData(TlsContext& ctx, TlsBuffer& buffer, const Bytes& data, int32_t offset,
                               int32_t size, int32_t contentType);

// One alert record (level 1 warning, 2 fatal).
void pvTlsBuildAlert(TlsContext& ctx, TlsBuffer& buffer, int32_t alertCode, int32_t level);

} // namespace sr::tls

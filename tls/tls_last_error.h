#pragma once
// The record's last-error mechanism: recording an error queues its fatal alert and closes the connection.
#include "tls/tls_context.h"

#include <string>

namespace sr::tls {

void pvTlsClearLastError(TlsContext& ctx);

// Stores the error; unless the description is empty and the alert is -1, an alert of 0 or more is queued in
// SendBuffer (level fatal) and State becomes Closed.
void pvTlsSetLastError(TlsContext& ctx, int32_t number, const std::string& source,
                       const std::string& description, int32_t alertCode);

} // namespace sr::tls

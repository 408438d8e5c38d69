#include "tls/tls_last_error.h"

#include "tls/tls_alert.h"
#include "tls/tls_error.h"

namespace sr::tls {

void pvTlsClearLastError(TlsContext& ctx) {
    ctx.LastErrNumber = 0;
    ctx.LastErrDesc.clear();
    ctx.LastErrSource.clear();
    ctx.LastAlertCode = 0;
}

void pvTlsSetLastError(TlsContext& ctx, int32_t number, const std::string& source,
                       const std::string& description, int32_t alertCode) {
    ctx.LastErrNumber = number;
    ctx.LastErrSource = source;
    ctx.LastErrDesc = description;
    ctx.LastAlertCode = alertCode;
    if (description.empty() && alertCode == -1)
        return;
    if (alertCode >= 0) {
        try {
            // The close_notify that answers the peer's is a closure, not an error: at fatal level the
            // peer would take the orderly end of its connection for a failure.
            pvTlsBuildAlert(ctx, ctx.SendBuffer, alertCode, alertCode == 0 ? 1 : 2);
        } catch (const TlsError&) {
            // The connection closes all the same; the peer then sees it end without the alert.
        }
    }
    ctx.State = kStateClosed;
}

} // namespace sr::tls

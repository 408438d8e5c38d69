/*
 * Forms text keys such as #51 from numbers and looks up RemoteExtensions by them.
 */
#include "tls/tls_context.h"

namespace sr::tls {

std::string pvTlsNumberKey(int32_t number) {
    return "#" + std::to_string(number);
}

bool pvTlsHasRemoteExtension(const TlsContext& ctx, int32_t extension) {
    return ctx.RemoteExtensions.Find(pvTlsNumberKey(extension)) != nullptr;
}

} // namespace sr::tls

#pragma once
// Decoding of a gzip-encoded response body with libarchive (gzip filter, raw format, read callback),
// in blocks of 65536 bytes both ways, once the whole body is in.
#include "online/http/http_stream.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace sr::online {

struct HttpGunzipResult {
    enum Kind { Decoded, NotOpened, Failed } kind = NotOpened;
    std::shared_ptr<HttpMemoryStream> output; // Decoded: the plain body (none for an empty one)
    std::int32_t number = 0;                  // Failed: the error
    QString step;                             // Failed: the failing call
    QString description;                      // Failed: the text, empty for the number's own
};

// Decodes input from its current position. NotOpened: not a gzip stream (or a broken header), the body
// stays as it came. Failed: damaged data, or more than maxOutput decoded bytes.
HttpGunzipResult HttpGunzip(HttpStream& input, std::int64_t maxOutput);

} // namespace sr::online

#pragma once
// One damaged-input trial for the record reader, the DER decoders and the server's reading of a client's
// hello. The first byte picks the target; for the record reader the input is either a raw byte stream or the
// recipe for valid protected records that are then damaged; for the server, the flips of a valid hello. Every
// trial must end in success or a clear error; anything else is a fault.
#include <cstddef>
#include <cstdint>

namespace sr::tls::fuzz {

void TlsFuzzOne(const uint8_t* data, size_t size);

} // namespace sr::tls::fuzz

// libFuzzer entry point for the record reader and the DER decoders.
#include "tests/tls/tls_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sr::tls::fuzz::TlsFuzzOne(data, size);
    return 0;
}

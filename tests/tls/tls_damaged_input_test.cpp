// Damaged records and DER: truncated, bit-flipped and random inputs end in success or a clear error, never in
// a crash or an over-read (the fuzz target runs the same trials under AddressSanitizer).
#include "tests/tls/tls_fuzz_harness.h"
#include "tests/tls/tls_test_util.h"

#include <gtest/gtest.h>

#include <random>

namespace sr::tls {
namespace {

void Trial(uint8_t mode, const Bytes& body) {
    Bytes input = {mode};
    input.insert(input.end(), body.begin(), body.end());
    fuzz::TlsFuzzOne(input.data(), input.size());
}

TEST(TlsDamagedInput, TruncatedAndFlippedDerNeverCrashes) {
    struct Case {
        const char* file;
        uint8_t mode; // 4 certificate, 5 private key, 7 signature verification
    };
    const Case cases[] = {
        {"rsa2048.crt.der", 4},    {"p256.crt.der", 4}, {"p384.crt.der", 7},
        {"rsa2047.key.der", 5},    {"p256.key.der", 5}, {"rsa2048.pk8.der", 5},
        {"rsa2048.pk8enc.der", 5}, {"p256.pk8.der", 5}, {"p256.crt.der", 7},
    };
    std::mt19937 rng(20261216);
    for (const Case& c : cases) {
        const Bytes der = test::Fixture(c.file);
        for (size_t len = 0; len < der.size(); ++len)
            Trial(c.mode, Bytes(der.begin(), der.begin() + static_cast<long>(len)));
        for (int i = 0; i < 300; ++i) {
            Bytes damaged = der;
            const int flips = 1 + static_cast<int>(rng() % 3);
            for (int f = 0; f < flips; ++f)
                damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            Trial(c.mode, damaged);
        }
    }
}

TEST(TlsDamagedInput, DamagedEcdsaSignaturesNeverCrash) {
    const Bytes sig = test::Fixture("p256.ecdsa-sha256.sig");
    std::mt19937 rng(7);
    for (size_t len = 0; len <= sig.size(); ++len)
        Trial(6, Bytes(sig.begin(), sig.begin() + static_cast<long>(len)));
    for (int i = 0; i < 2000; ++i) {
        Bytes damaged = sig;
        damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
        Trial(6, damaged);
    }
}

TEST(TlsDamagedInput, DamagedProtectedRecordsOfEveryFamilyNeverCrash) {
    std::mt19937 rng(1);
    for (int i = 0; i < 4000; ++i) {
        Bytes input(8 + rng() % 300);
        for (uint8_t& b : input)
            b = static_cast<uint8_t>(rng());
        input[0] = static_cast<uint8_t>(rng() % 4); // the record reader
        input[2] &= 0xFE;                           // valid records, then damaged
        fuzz::TlsFuzzOne(input.data(), input.size());
    }
}

TEST(TlsDamagedInput, DamagedClientHellosGetAnAnswerOrAReason) {
    std::mt19937 rng(20261217);
    for (int i = 0; i < 3000; ++i) {
        Bytes body(2 + rng() % 12);
        for (uint8_t& b : body)
            b = static_cast<uint8_t>(rng());
        Trial(8, body);
    }
}

TEST(TlsDamagedInput, RandomByteStreamsNeverCrash) {
    std::mt19937 rng(99);
    for (int i = 0; i < 4000; ++i) {
        Bytes input(rng() % 600);
        for (uint8_t& b : input)
            b = static_cast<uint8_t>(rng());
        if (input.size() > 10 && (i & 1)) {
            // Give half of them a plausible record header so that the parser gets past the first check.
            input[0] = 0;
            input[2] |= 1;
            input[8] = static_cast<uint8_t>(20 + rng() % 4);
            input[9] = 3;
            input[10] = 3;
        }
        fuzz::TlsFuzzOne(input.data(), input.size());
    }
}

} // namespace
} // namespace sr::tls

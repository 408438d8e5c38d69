// Record protection and the PRF of the TLS engine, each beside libcrypto doing the same work on the same
// input.
#include "tls/crypto_layer.h"
#include "tls/tls_alert.h"
#include "tls/tls_key_schedule.h"
#include "tls/tls_negotiation.h"
#include "tls/tls_record.h"

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
using namespace sr::tls;

void Pair(int32_t suite, TlsContext& writer, TlsContext& reader) {
    CryptoInit();
    for (TlsContext* c : {&writer, &reader}) {
        c->ProtocolVersion = suite >= 0x1301 && suite <= 0x1303 ? kTls13 : kTls12;
        pvTlsSetupCipherSuite(*c, suite);
    }
    reader.State = kStatePostHandshake;
    writer.LocalKey = reader.RemoteKey = Bytes(static_cast<size_t>(writer.KeySize), 7);
    writer.LocalIV = reader.RemoteIV = Bytes(static_cast<size_t>(writer.IvSize), 9);
    writer.LocalMacKey = reader.RemoteMacKey = Bytes(static_cast<size_t>(writer.MacSize), 3);
}

// Records of a given size written by the engine and read back by it.
struct EngineTrip {
    TlsContext writer, reader;
    Bytes payload;
    TlsBuffer out;
    std::string text;
    EngineTrip(int32_t suite, size_t size) : payload(size, 0x5A) { Pair(suite, writer, reader); }
    bool run(int count) {
        int32_t alert = 0;
        for (int i = 0; i < count; ++i) {
            out.Size = 0;
            pvTlsBuildApplicationData(writer, out, payload, 0, static_cast<int32_t>(payload.size()), 23);
            if (!pvTlsReceiveBytes(reader, out.Data, out.Size, text, alert))
                return false;
            reader.AppDataBuffer.Size = 0;
            benchmark::DoNotOptimize(reader.AppDataBuffer.Data.data());
        }
        return true;
    }
};

// libcrypto sealing and opening the same TLS 1.3 record in place with the same cipher: the payload and its
// content type byte under the 5-byte record header as additional data (no framing). As a TLS stack does,
// each direction keys its context once and only the nonce changes from one record to the next.
struct OpenSslTrip {
    Bytes key, nonce, aad, data;
    EVP_CIPHER_CTX* seal = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* open = EVP_CIPHER_CTX_new();
    bool keyed;
    OpenSslTrip(const EVP_CIPHER* cipher, size_t keySize, size_t size)
        : key(keySize, 7), nonce(12, 9), aad({23, 3, 3, 0, 0}), data(size + 1, 0x5A),
          keyed(EVP_EncryptInit_ex(seal, cipher, nullptr, key.data(), nullptr) == 1 &&
                EVP_DecryptInit_ex(open, cipher, nullptr, key.data(), nullptr) == 1) {
        const size_t sealed = data.size() + 16;
        aad[3] = static_cast<uint8_t>(sealed >> 8);
        aad[4] = static_cast<uint8_t>(sealed);
        data.back() = 23;
    }
    OpenSslTrip(const OpenSslTrip&) = delete;
    OpenSslTrip& operator=(const OpenSslTrip&) = delete;
    ~OpenSslTrip() {
        EVP_CIPHER_CTX_free(seal);
        EVP_CIPHER_CTX_free(open);
    }
    bool run(int count) {
        if (!keyed)
            return false;
        uint8_t tag[16];
        int len = 0;
        for (int i = 0; i < count; ++i) {
            ++nonce[11]; // a record sequence number folded into the nonce
            EVP_EncryptInit_ex(seal, nullptr, nullptr, nullptr, nonce.data());
            EVP_EncryptUpdate(seal, nullptr, &len, aad.data(), static_cast<int>(aad.size()));
            EVP_EncryptUpdate(seal, data.data(), &len, data.data(), static_cast<int>(data.size()));
            EVP_EncryptFinal_ex(seal, data.data() + len, &len);
            EVP_CIPHER_CTX_ctrl(seal, EVP_CTRL_AEAD_GET_TAG, 16, tag);
            EVP_DecryptInit_ex(open, nullptr, nullptr, nullptr, nonce.data());
            EVP_DecryptUpdate(open, nullptr, &len, aad.data(), static_cast<int>(aad.size()));
            EVP_DecryptUpdate(open, data.data(), &len, data.data(), static_cast<int>(data.size()));
            EVP_CIPHER_CTX_ctrl(open, EVP_CTRL_AEAD_SET_TAG, 16, tag);
            if (EVP_DecryptFinal_ex(open, data.data() + len, &len) != 1)
                return false;
            benchmark::DoNotOptimize(data.data());
        }
        return true;
    }
};

double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One record of range(0) bytes protected by the engine and opened again, beside libcrypto sealing and
// opening the same bytes in place, in turns: each iteration times a batch of ours and then a batch of
// libcrypto's on this thread's CPU clock, so that both see the same machine. The counters are medians over
// the pairs: nanoseconds per round trip and ours_to_openssl, the ratio within a pair.
void BM_RecordBesideOpenSsl(benchmark::State& state, int32_t suite, const EVP_CIPHER* cipher,
                            size_t keySize) {
    const size_t size = static_cast<size_t>(state.range(0));
    EngineTrip ours(suite, size);
    OpenSslTrip reference(cipher, keySize, size);
    const int batch = size >= 16384 ? 100 : 1000;
    if (!ours.run(batch) || !reference.run(batch)) { // warm both
        state.SkipWithError("round trip failed");
        return;
    }
    std::vector<double> oursNs, referenceNs, ratios;
    for (auto _ : state) {
        const double t0 = ThreadCpuNs();
        const bool ok = ours.run(batch);
        const double t1 = ThreadCpuNs();
        const bool refOk = reference.run(batch);
        const double t2 = ThreadCpuNs();
        if (!ok || !refOk) {
            state.SkipWithError(ok ? "libcrypto round trip failed" : ours.text.c_str());
            return;
        }
        oursNs.push_back((t1 - t0) / batch);
        referenceNs.push_back((t2 - t1) / batch);
        ratios.push_back((t1 - t0) / (t2 - t1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * batch * state.range(0));
    state.counters["ours_ns"] = Median(oursNs);
    state.counters["openssl_ns"] = Median(referenceNs);
    state.counters["ours_to_openssl"] = Median(ratios);
}

// The TLS 1.2 CBC suite, which libcrypto has no one-call equivalent of.
void BM_EngineRecordRoundTrip(benchmark::State& state, int32_t suite) {
    EngineTrip ours(suite, static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        if (!ours.run(1)) {
            state.SkipWithError(ours.text.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_EnginePrf(benchmark::State& state) {
    CryptoInit();
    const Bytes secret(48, 1), seed(64, 2);
    Bytes out;
    for (auto _ : state) {
        pvTlsPrf(out, 24, secret, "key expansion", seed, static_cast<int32_t>(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_OpenSslPrf(benchmark::State& state) {
    const Bytes secret(48, 1);
    Bytes seed = {'k', 'e', 'y', ' ', 'e', 'x', 'p', 'a', 'n', 's', 'i', 'o', 'n'};
    seed.resize(seed.size() + 64, 2);
    Bytes out(static_cast<size_t>(state.range(0)));
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "TLS1-PRF", nullptr);
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SECRET, const_cast<uint8_t*>(secret.data()),
                                          secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SEED, seed.data(), seed.size()),
        OSSL_PARAM_construct_end(),
    };
    // Set once: the library appends every seed parameter it is given to the seed it holds.
    if (EVP_KDF_CTX_set_params(ctx, params) != 1)
        state.SkipWithError("params");
    for (auto _ : state) {
        if (EVP_KDF_derive(ctx, out.data(), out.size(), nullptr) != 1) {
            state.SkipWithError("derive");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    EVP_KDF_CTX_free(ctx);
    EVP_KDF_free(kdf);
}

BENCHMARK_CAPTURE(BM_RecordBesideOpenSsl, tls13_aes128gcm, 0x1301, EVP_aes_128_gcm(), 16)
    ->Arg(1024)
    ->Arg(16384)
    ->Iterations(41);
BENCHMARK_CAPTURE(BM_RecordBesideOpenSsl, tls13_chacha20, 0x1303, EVP_chacha20_poly1305(), 32)
    ->Arg(1024)
    ->Arg(16384)
    ->Iterations(41);
BENCHMARK_CAPTURE(BM_EngineRecordRoundTrip, tls12_aes128cbc_sha1, 0xC013)->Arg(1024)->Arg(16384);
BENCHMARK(BM_EnginePrf)->Arg(56)->Arg(136);
BENCHMARK(BM_OpenSslPrf)->Arg(56)->Arg(136);

} // namespace

BENCHMARK_MAIN();

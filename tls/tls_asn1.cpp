/*
 * Turns certificates and private keys into KeyInfo records and converts ECDSA signatures between
 * fixed-width r || s and DER. Encoding goes through a TlsBuffer whose length blocks fill in the
 * DER lengths; decoding moves one position through the bytes and refuses whatever is not minimal.
 * RSA numbers are left-padded to widths derived from the modulus size. Bad input gives false in
 * some places and a raised error in others, so callers have to handle both.
 */
#include "tls/tls_asn1.h"

#include "platform/crypto/crypto_der.h"
#include "tls/tls_buffer.h"
#include "tls/tls_error.h"

#include <algorithm>

namespace sr::tls {
namespace pc = sr::platform::crypto;
namespace {

// value right-aligned in width bytes; false when it does not fit.
bool LeftPad(const Bytes& value, size_t width, Bytes& out) {
    if (value.size() > width)
        return false;
    // A 3-byte value in a width of 4 gets one zero byte in front. value must not be out itself,
    // because assign overwrites it before the copy.
    out.assign(width - value.size(), 0);
    out.insert(out.end(), value.begin(), value.end());
    return true;
}

// Strips leading zeros, then puts one back when the top bit is set, since DER would read that bit
// as a minus sign: 00 00 80 becomes 02 02 00 80. The one-byte length field is valid DER only below
// 0x80, which the caller's limit on partSize ensures.
void WriteInteger(TlsBuffer& buf, const uint8_t* part, size_t n) {
    size_t skip = 0;
    while (skip < n && part[skip] == 0)
        ++skip;
    pvBufferWriteLong(buf, 0x02);
    pvBufferWriteBlockStart(buf, 1);
    if (skip == n) {
        pvBufferWriteLong(buf, 0); // zero is written as one zero byte
    } else {
        if (part[skip] >= 0x80)
            pvBufferWriteLong(buf, 0);
        pvBufferWriteBlob(buf, part + skip, static_cast<int32_t>(n - skip));
    }
    pvBufferWriteBlockEnd(buf);
}

// The one DER form of a length: short form below 0x80, else the fewest bytes with no leading zero. Lengths
// of more than three bytes never occur in a signature.
bool ReadLength(const Bytes& der, size_t& pos, size_t& length) {
    if (pos >= der.size())
        return false;
    const uint8_t first = der[pos++];
    if (first < 0x80) {
        length = first;
        return true;
    }
    const size_t count = first - 0x80u;
    // A count of 0 is the indefinite form (0x80), which DER forbids. The size test has to come
    // before der[pos] is read, or a length cut off at the end of the data would be read past it.
    if (count == 0 || count > 3 || count > der.size() - pos || der[pos] == 0)
        return false;
    length = 0;
    for (size_t i = 0; i < count; ++i)
        length = (length << 8) | der[pos++];
    // 81 7F is refused here because 127 fits the short form; 81 80 gives 128 and passes.
    return length >= 0x80;
}

// Reads a DER INTEGER into out[0, n), right-aligned: minimal, positive, not zero and no wider than n bytes.
// Taking only the last n bytes of a longer value would let r + 2^(8n) stand for r.
bool ReadInteger(const Bytes& der, size_t& pos, size_t end, uint8_t* out, size_t n) {
    if (pos >= end || der[pos++] != 0x02)
        return false;
    size_t len = 0;
    if (!ReadLength(der, pos, len) || len == 0 || len > end - pos)
        return false;
    const uint8_t* value = der.data() + pos;
    if (value[0] & 0x80)
        return false; // negative
    if (len > 1 && value[0] == 0 && (value[1] & 0x80) == 0)
        return false; // a zero byte that does not keep the value positive
    // Moves past the full encoded length now, because the sign byte is taken off len below.
    pos += len;
    // A 32-byte number with its top bit set arrives as 33 bytes, 00 first, and fits n = 32 once
    // that byte is gone. A lone 00 ends with len 0 and is refused as zero.
    if (value[0] == 0) {
        ++value;
        --len;
    }
    if (len == 0 || len > n)
        return false; // zero, or wider than the curve
    std::fill(out, out + (n - len), 0);
    std::copy(value, value + len, out + (n - len));
    return true;
}

[[noreturn]] void RaiseCall(const std::string& procedure, const std::string& call, const std::string& text) {
    pvTlsRaiseError(kTlsErrorNumber, procedure + "." + call, text);
}

// Builds the record in a local and assigns it last, so a number that does not fit leaves out as it
// was. AlgorithmOid is carried over from out, so the caller has to set it first; PubExp stays
// empty.
bool FillRsaPrivate(const pc::RsaPrivateKey& rsa, const Bytes& der, KeyInfo& out) {
    // Both widths round up: 2048 bits give k = 256 and h = 128, 1025 bits give k = 129 and h = 65.
    const size_t k = (static_cast<size_t>(rsa.bits) + 7) / 8;
    const size_t h = (static_cast<size_t>(rsa.bits) + 15) / 16;
    KeyInfo key;
    key.KeyBlob = der;
    key.KeyBits = rsa.bits;
    if (!LeftPad(rsa.n, k, key.Modulus) || !LeftPad(rsa.p, h, key.Prime1) || !LeftPad(rsa.q, h, key.Prime2) ||
        !LeftPad(rsa.qInv, h, key.Coefficient) || !LeftPad(rsa.d, k, key.PrivExp))
        return false;
    key.AlgorithmOid = out.AlgorithmOid;
    out = std::move(key);
    return true;
}

} // namespace

bool Asn1EncodeEcdsaSignature(Bytes& baRetVal, const Bytes& signature, int32_t partSize) {
    // With 60-byte parts each integer takes at most 2 + 1 + 60 = 63 bytes, so the sequence holds
    // at most 126 and its length fits one short-form byte. Parts of 61 could reach 128, which
    // needs the long form.
    if (partSize <= 0 || partSize > 60 || signature.size() != 2 * static_cast<size_t>(partSize))
        return false;
    TlsBuffer buf;
    pvBufferWriteLong(buf, 0x30);
    pvBufferWriteBlockStart(buf, 1);
    WriteInteger(buf, signature.data(), static_cast<size_t>(partSize));
    WriteInteger(buf, signature.data() + partSize, static_cast<size_t>(partSize));
    pvBufferWriteBlockEnd(buf);
    // Cuts off the buffer's spare capacity, which would otherwise follow the signature in the
    // result.
    pvBufferWriteEOF(buf);
    baRetVal = std::move(buf.Data);
    return true;
}

bool Asn1DecodeEcdsaSignature(Bytes& baRetVal, const Bytes& der, int32_t partSize) {
    if (partSize <= 0 || der.empty() || der[0] != 0x30)
        return false;
    size_t pos = 1;
    size_t seqLen = 0;
    // DER only: the sequence ends exactly where the signature ends, and s exactly where the sequence ends.
    if (!ReadLength(der, pos, seqLen) || seqLen != der.size() - pos)
        return false;
    const size_t end = der.size();
    const size_t n = static_cast<size_t>(partSize);
    // Decoded into a local, so baRetVal changes only on success.
    Bytes rs(2 * n, 0);
    if (!ReadInteger(der, pos, end, rs.data(), n) || !ReadInteger(der, pos, end, rs.data() + n, n))
        return false;
    if (pos != end)
        return false;
    baRetVal = std::move(rs);
    return true;
}

bool Asn1DecodeCertificate(const Bytes& der, KeyInfo& uRetVal) {
    uRetVal = KeyInfo{};
    pc::CertificateKey cert;
    std::string error;
    if (!pc::DecodeCertificateKey(der.data(), der.size(), cert, error))
        RaiseCall("Asn1DecodeCertificate", "CertCreateCertificateContext",
                  error.empty() ? "The certificate could not be decoded" : error);
    uRetVal.AlgorithmOid = cert.algorithmOid;
    uRetVal.KeyBlob = cert.publicKey;
    // Other key types end here, with the key in KeyBlob and KeyBits still 0.
    if (cert.algorithmOid != kOidRsaEncryption)
        return true;
    if (!cert.hasRsa || cert.modulusBits <= 0)
        return false;
    const size_t k = (static_cast<size_t>(cert.modulusBits) + 7) / 8;
    if (!LeftPad(cert.modulus, k, uRetVal.Modulus) || !LeftPad(cert.exponent, k, uRetVal.PubExp))
        return false;
    uRetVal.KeyBits = cert.modulusBits;
    return true;
}

bool Asn1DecodePrivateKey(const TlsCollection& certificates, const TlsCollection& privateKey,
                          KeyInfo& uRetVal) {
    uRetVal = KeyInfo{};
    if (privateKey.Count() >= 2) {
        const TlsValue* first = certificates.ItemAt(0);
        const Bytes* certDer = first ? ValueBytes(*first) : nullptr;
        if (certDer == nullptr)
            pvTlsRaiseError(kTlsErrorNumber, "Asn1DecodePrivateKey", "Missing certificate");
        KeyInfo cert;
        if (!Asn1DecodeCertificate(*certDer, cert))
            pvTlsRaiseError(kTlsErrorNumber, "Asn1DecodePrivateKey", "Unsupported certificate");
        // Stored before the raise below, so a caller that catches the error still finds the
        // certificate's algorithm and key size.
        uRetVal.AlgorithmOid = cert.AlgorithmOid;
        uRetVal.KeyBits = cert.KeyBits;
        // Keys that stay inside a key store do not exist on this system.
        RaiseCall("Asn1DecodePrivateKey",
                  privateKey.Count() == 2 ? "NCryptOpenStorageProvider" : "CryptAcquireContext",
                  "Key storage is not available on this system");
    }
    const TlsValue* item = privateKey.ItemAt(0);
    // Having no private key counts as success with an empty KeyInfo, so true alone does not mean
    // that a key was loaded.
    if (item == nullptr)
        return true;
    const Bytes* der = ValueBytes(*item);
    if (der == nullptr || der->empty())
        return false;

    pc::Pkcs8Key p8;
    // The PKCS#8 wrapper is tried first, then a bare RSA key, then a bare EC key. Once the wrapper
    // parses, nothing falls through to the later forms.
    if (pc::DecodePkcs8(der->data(), der->size(), p8)) {
        pc::RsaPrivateKey rsa;
        if (!pc::DecodeRsaPrivateKey(p8.privateKey.data(), p8.privateKey.size(), rsa))
            RaiseCall("Asn1DecodePrivateKey", "CryptDecodeObjectEx(PKCS_RSA_PRIVATE_KEY)",
                      "The private key is not an RSA key");
        uRetVal.AlgorithmOid = p8.algorithmOid;
        // KeyBlob receives the inner RSA key without its wrapper.
        return FillRsaPrivate(rsa, p8.privateKey, uRetVal);
    }
    pc::RsaPrivateKey rsa;
    if (pc::DecodeRsaPrivateKey(der->data(), der->size(), rsa)) {
        uRetVal.AlgorithmOid = kOidRsaEncryption;
        return FillRsaPrivate(rsa, *der, uRetVal);
    }
    pc::EcPrivateKey ec;
    if (pc::DecodeEcPrivateKey(der->data(), der->size(), ec)) {
        // An EC key is identified by its curve, not by kOidEcPublicKey.
        uRetVal.AlgorithmOid = ec.curveOid;
        uRetVal.KeyBlob = ec.privateKey;
        return true;
    }
    return false;
}

} // namespace sr::tls

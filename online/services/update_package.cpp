/*
 * Reads and writes the text form of an update's proof and checks a downloaded file against it.
 * Verification decodes the key and the signature, hashes the file block by block, compares the
 * digests as text and runs the Ed25519 check over the 32 raw digest bytes last. The first step
 * that does not hold ends it with a one-line reason. The hash calls take no context object, so
 * start, add and finish must run in that order as one unbroken sequence.
 */
#include "online/services/update_package.h"

#include <cstdio>

#include "platform/crypto/crypto_ec.h"
#include "platform/crypto/crypto_hash.h"

namespace sr::online {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The result is always false, so a caller can store the reason and refuse in one return statement;
// a null why drops the text.
bool fail(std::string* why, const char* text) {
    if (why)
        *why = text;
    return false;
}

std::string hex(const std::uint8_t* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

} // namespace

UpdateProof ParseUpdateProof(std::string_view text) {
    UpdateProof p;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // On a last line without a newline, find gives npos: the line above then took all the
        // rest, and emptying text ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.rfind("sha256=", 0) == 0) {
            p.sha256Hex.clear();
            // Lower-cased because VerifyUpdateFile compares this text with the output of hex: "AB"
            // is stored as "ab". When the field is repeated, the last line wins.
            for (char c : line.substr(7))
                p.sha256Hex += char(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        } else if (line.rfind("ed25519=", 0) == 0) {
            p.signatureB64 = std::string(line.substr(8));
        }
    }
    return p;
}

std::string UpdateProofText(const UpdateProof& proof) {
    return "sha256=" + proof.sha256Hex + "\ned25519=" + proof.signatureB64 + "\n";
}

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    out.clear();
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            return false;
        // "TQ" brings 19 and 16: acc is 19 * 64 + 16 = 1232 with 12 bits held, and 1232 >> 4 gives
        // the byte 77. The 4 bits left over are dropped.
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
        }
    }
    return bits < 6; // a lone trailing character carries no whole byte
}

bool VerifyUpdateFile(const std::string& path, const UpdateProof& proof, std::string_view publicKeyB64,
                      std::string* why) {
    namespace c = sr::platform::crypto;
    std::vector<std::uint8_t> key, signature;
    if (!DecodeBase64(trimmed(publicKeyB64), key) || key.size() != 32)
        return fail(why, "no valid update key is set");
    if (!DecodeBase64(proof.signatureB64, signature) || signature.size() != 64)
        return fail(why, "the update carries no valid signature");
    if (proof.sha256Hex.size() != 64)
        return fail(why, "the update carries no valid checksum");

    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(why, "the update file cannot be read");
    std::uint8_t digest[32];
    bool ok = c::HashStart(c::Digest::Sha256);
    std::vector<std::uint8_t> block(1 << 16);
    std::size_t n;
    while (ok && (n = std::fread(block.data(), 1, block.size(), f)) > 0)
        ok = c::HashAdd(block.data(), n);
    // fread returns 0 at the end of the file and on a read error alike; ferror tells them apart,
    // so a partly read file does not pass as a whole one.
    ok = !std::ferror(f) && c::HashFinish(digest) && ok;
    std::fclose(f);
    if (!ok)
        return fail(why, "the update file cannot be read");
    if (hex(digest, 32) != proof.sha256Hex)
        return fail(why, "the update file's checksum does not match");
    if (!c::Ed25519Verify(key.data(), digest, 32, signature.data()))
        return fail(why, "the update's signature does not verify");
    return true;
}

} // namespace sr::online

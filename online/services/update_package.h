#pragma once
// The downloaded update program and its proof of origin, shared by the player (which checks the file
// before it counts as downloaded) and Upgrader (which checks it again before it runs anything).
// The site's version reply carries the file's SHA-256 and an Ed25519 signature over those 32 bytes;
// the player keeps both beside the file, and the public key is the setting "UpdatePublicKey" (base64 of
// the 32 raw bytes) of sr.ini's section "Settings". No Qt; any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sr::online {

inline constexpr const char* kUpdateProgramName = "Update_StingrackNovex";
inline constexpr const char* kUpdateProofName = "Update_StingrackNovex.sig";
inline constexpr const char* kUpdateKeySetting = "UpdatePublicKey";

struct UpdateProof {
    std::string sha256Hex;    // 64 lower-case hex digits
    std::string signatureB64; // base64 of the 64-byte Ed25519 signature over the raw digest
    bool empty() const { return sha256Hex.empty() && signatureB64.empty(); }
};

// "sha256=<hex>" and "ed25519=<base64>" lines (the version reply's and the proof file's form); other
// lines are skipped. Missing fields stay empty.
UpdateProof ParseUpdateProof(std::string_view text);
std::string UpdateProofText(const UpdateProof& proof);

// Standard base64 (padding optional, no line breaks); false on any other character.
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

// True when the file's SHA-256 is the proof's and the signature verifies under the key; otherwise false
// with the reason in *why.
bool VerifyUpdateFile(const std::string& path, const UpdateProof& proof, std::string_view publicKeyB64,
                      std::string* why = nullptr);

} // namespace sr::online

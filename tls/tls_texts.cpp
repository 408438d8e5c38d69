/*
 * Turns TLS alert codes, connection states, message types and extension numbers into readable
 * text. The public functions keep their names in string literals, which MakeTable parses into
 * vectors indexed by number; Lookup then answers from those. The tables are function-local
 * statics, so they are built on the first call and only read afterwards.
 */
#include "tls/tls_engine.h"
#include "tls/tls_error.h"

#include <string_view>
#include <vector>

namespace sr::tls {
namespace {

// One literal of numbers and names alternating, separated by "|", made into a table indexed by number.
std::vector<std::string> MakeTable(std::string_view literal) {
    std::vector<std::pair<int, std::string>> pairs;
    size_t pos = 0;
    while (pos < literal.size()) {
        size_t bar = literal.find('|', pos);
        // A number must come first, followed by a separator and its name; std::stoi throws on text
        // that does not start with a number.
        const int number = std::stoi(std::string(literal.substr(pos, bar - pos)));
        pos = bar + 1;
        bar = literal.find('|', pos);
        // The last name has no separator after it, so it runs to the end; pos then becomes size +
        // 1, which ends the loop.
        if (bar == std::string_view::npos)
            bar = literal.size();
        pairs.emplace_back(number, std::string(literal.substr(pos, bar - pos)));
        pos = bar + 1;
    }
    int largest = 0;
    for (const auto& p : pairs)
        largest = std::max(largest, p.first);
    // Index 0 needs a slot too, so a largest number of 120 gives 121 slots. Numbers missing from
    // the literal keep an empty string, which Lookup takes as unknown; for a repeated number the
    // later name wins.
    std::vector<std::string> table(static_cast<size_t>(largest) + 1);
    for (auto& p : pairs)
        table[static_cast<size_t>(p.first)] = std::move(p.second);
    return table;
}

std::string Lookup(const std::vector<std::string>& table, int32_t number, bool withNumber) {
    // The sign is tested before the cast, since a negative number would become a huge index. A gap
    // counts as unknown just like a number past the end, as with alert 60.
    if (number < 0 || static_cast<size_t>(number) >= table.size() ||
        table[static_cast<size_t>(number)].empty())
        return pvTlsFormat("Unknown (%1)", std::to_string(number));
    const std::string& name = table[static_cast<size_t>(number)];
    return withNumber ? name + " (" + std::to_string(number) + ")" : name;
}

} // namespace

std::string pvTlsAlertText(int32_t alertCode) {
    static const std::vector<std::string> table = MakeTable(
        "0|Close notify|10|Unexpected message|20|Bad record mac|21|Decryption failed|22|Record overflow|"
        "30|Decompression failure|40|Handshake failure|41|No certificate|42|Bad certificate|"
        "43|Unsupported certificate|44|Certificate revoked|45|Certificate expired|46|Certificate unknown|"
        "47|Illegal parameter|48|Unknown certificate authority|50|Decode error|51|Decrypt error|"
        "70|Protocol version|71|Insufficient security|80|Internal error|90|User canceled|100|No "
        "renegotiation|"
        "109|Missing extension|110|Unsupported extension|111|Certificate unobtainable|112|Unrecognized name|"
        "113|Bad certificate status response|114|Bad certificate hash value|116|Certificate required|"
        "120|No application protocol");
    // A negative code gives empty text instead of Lookup's "Unknown" wording.
    if (alertCode < 0)
        return {};
    return Lookup(table, alertCode, false);
}

std::string pvTlsStateText(int32_t state) {
    static const std::vector<std::string> table = MakeTable(
        "0|New|1|Closed|2|HandshakeStart|3|ExpectServerHello|4|ExpectExtensions|5|ExpectServerFinished|"
        "6|ExpectClientHello|7|ExpectClientKeyExchange|8|ExpectClientFinished|9|PostHandshake|10|Shutdown");
    return Lookup(table, state, false);
}

// Keeps the number beside the name, so type 1 reads "client_hello (1)".
std::string pvTlsMessageTypeText(int32_t type) {
    static const std::vector<std::string> table = MakeTable(
        "1|client_hello|2|server_hello|4|new_session_ticket|5|end_of_early_data|8|encrypted_extensions|"
        "11|certificate|12|server_key_exchange|13|certificate_request|14|server_hello_done|15|certificate_"
        "verify|"
        "16|client_key_exchange|20|finished|21|certificate_url|22|certificate_status|24|key_update|"
        "25|compressed_certificate|254|message_hash");
    return Lookup(table, type, true);
}

std::string pvTlsExtensionText(int32_t type) {
    static const std::vector<std::string> table = MakeTable(
        "0|server_name|1|max_fragment_length|2|client_certificate_url|3|trusted_ca_keys|4|truncated_hmac|"
        "5|status_request|6|user_mapping|7|client_authz|8|server_authz|9|cert_type|10|supported_groups|"
        "11|ec_point_formats|12|srp|13|signature_algorithms|14|use_srtp|15|heartbeat|"
        "16|application_layer_protocol_negotiation|17|status_request_v2|18|signed_certificate_timestamp|"
        "19|client_certificate_type|20|server_certificate_type|21|padding|22|encrypt_then_mac|"
        "23|extended_master_secret|24|token_binding|25|cached_info|26|tls_lts|27|compress_certificate|"
        "28|record_size_limit|29|pwd_protect|30|pwd_clear|31|password_salt|32|ticket_pinning|"
        "33|tls_cert_with_extern_psk|34|delegated_credentials|35|session_ticket|41|pre_shared_key|42|early_"
        "data|"
        "43|supported_versions|44|cookie|45|psk_key_exchange_modes|47|certificate_authorities|48|oid_filters|"
        "49|post_handshake_auth|50|signature_algorithms_cert|51|key_share|52|transparency_info|53|connection_"
        "id|"
        "55|external_id_hash|56|external_session_id");
    // 0xFF01 is 65281, and the main table would need 65282 slots to hold it, so its name sits
    // apart at index 0. The test must come before Lookup, which would report the number as
    // unknown.
    static const std::vector<std::string> high = MakeTable("0|renegotiation_info");
    if (type == 0xFF01)
        return high[0] + " (65281)";
    return Lookup(table, type, true);
}

} // namespace sr::tls

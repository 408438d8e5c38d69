/*
 * Parses certificates and judges server certificate chains with OpenSSL, reporting problems as
 * kChain bits, where 0 means none were found. CheckCertificateChain drives the main path: it picks
 * the system's roots or the caller's, lets CollectErrors gather bits during verification, and only
 * for a chain without problems goes on to the host's name constraints and then the stapled OCSP
 * answer. The functions that read names, addresses and PEM text stand apart from that path.
 * Threads share the system store and the ex-data index, each set up once on first use.
 */
#include "platform/crypto/crypto_x509.h"

#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace sr::platform::crypto {
namespace {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// d2i_X509 moves p past what it read, so comparing p with the end reveals leftover bytes. On a
// parse failure the library's error stays queued for the caller to report or clear.
X509Ptr Parse(const ByteVector& der) {
    const unsigned char* p = der.data();
    X509Ptr x(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    if (x && p != der.data() + der.size())
        x.reset(); // trailing bytes: not one certificate
    return x;
}

// Reports the oldest queued error, then drops the rest.
std::string LastLibraryError() {
    char buf[256] = {};
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    ERR_clear_error();
    return buf;
}

// The system's roots, read once per process; X509_STORE is safe to share for verification.
X509_STORE* SystemStore() {
    // The initializer of a function-local static runs once even when threads race for it. The path
    // is therefore read at first use, and later changes to the environment have no effect. The
    // store is kept until the process ends.
    static X509_STORE* store = [] {
        X509_STORE* s = X509_STORE_new();
        if (s && X509_STORE_load_file(s, SystemCaBundlePath()) != 1)
            ERR_clear_error(); // an empty store: every chain is then untrusted
        return s;
    }();
    return store;
}

// Folds the verifier's codes into the chain bits. A code not listed becomes kChainOtherError, so
// an unfamiliar failure can never come out as 0.
uint32_t StatusBit(int error) {
    switch (error) {
    case X509_V_OK:
        return 0;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return kChainNotTimeValid;
    case X509_V_ERR_CERT_REVOKED:
        return kChainRevoked;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
    // A digest too weak for the security level counts as a bad signature, while a short key has a
    // bit of its own.
    case X509_V_ERR_CA_MD_TOO_WEAK:
        return kChainBadSignature;
    case X509_V_ERR_EE_KEY_TOO_SMALL:
    case X509_V_ERR_CA_KEY_TOO_SMALL:
        return kChainWeakKey;
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
        return kChainTooLong;
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
        return kChainNotValidForUsage;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
        return kChainUntrustedRoot;
    case X509_V_ERR_PERMITTED_VIOLATION:
    case X509_V_ERR_EXCLUDED_VIOLATION:
    case X509_V_ERR_SUBTREE_MINMAX:
    case X509_V_ERR_UNSUPPORTED_CONSTRAINT_TYPE:
    case X509_V_ERR_UNSUPPORTED_CONSTRAINT_SYNTAX:
    case X509_V_ERR_UNSUPPORTED_NAME_SYNTAX:
        return kChainNameConstraint;
    // These mean that an issuer could not be found, as opposed to a chain that ends in a root
    // nobody trusts.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return kChainPartial;
    default:
        return kChainOtherError;
    }
}

// Every problem the verifier meets, not just the first: the callback records the bit and lets it go on.
struct VerifyState {
    uint32_t status = 0;
    std::string firstError;
};

// The slot in an X509_STORE_CTX where CheckCertificateChain leaves the VerifyState for
// CollectErrors to find. It is allocated once per process, before the first verification.
int g_stateIndex = -1;

// Returning 1 tells X509_verify_cert to carry on, so that call can report success for a chain with
// errors. The verdict is in state->status, not in its return value.
int CollectErrors(int ok, X509_STORE_CTX* ctx) {
    if (ok)
        return 1;
    const int error = X509_STORE_CTX_get_error(ctx);
    auto* state = static_cast<VerifyState*>(X509_STORE_CTX_get_ex_data(ctx, g_stateIndex));
    if (state) {
        state->status |= StatusBit(error);
        if (state->firstError.empty())
            state->firstError = X509_verify_cert_error_string(error);
    }
    return 1;
}

// The stapled response must be a successful, signed, current answer about the leaf from its issuer.
uint32_t CheckStapledOcsp(const ByteVector& response, X509* leaf, STACK_OF(X509) * chain, X509_STORE* store,
                          std::time_t now) {
    // A server that stapled nothing leaves the status unknown; it is not taken as good.
    if (response.empty())
        return kChainRevocationUnknown;
    const unsigned char* p = response.data();
    std::unique_ptr<OCSP_RESPONSE, decltype(&OCSP_RESPONSE_free)> resp(
        d2i_OCSP_RESPONSE(nullptr, &p, static_cast<long>(response.size())), OCSP_RESPONSE_free);
    if (!resp || OCSP_response_status(resp.get()) != OCSP_RESPONSE_STATUS_SUCCESSFUL)
        return kChainRevocationUnknown;
    std::unique_ptr<OCSP_BASICRESP, decltype(&OCSP_BASICRESP_free)> basic(
        OCSP_response_get1_basic(resp.get()), OCSP_BASICRESP_free);
    // Index 0 of the chain is the leaf and index 1 its issuer, so a chain of one certificate has
    // no issuer to build the id from.
    if (!basic || sk_X509_num(chain) < 2)
        return kChainRevocationUnknown;
    if (OCSP_basic_verify(basic.get(), chain, store, 0) <= 0) {
        ERR_clear_error();
        return kChainRevocationUnknown;
    }
    X509* issuer = sk_X509_value(chain, 1);
    // The id names the leaf by its issuer and serial number, and picks its entry out of a response
    // that may cover several certificates. The null digest selects the library's default, SHA-1.
    OCSP_CERTID* id = OCSP_cert_to_id(nullptr, leaf, issuer);
    if (!id)
        return kChainRevocationUnknown;
    int status = -1, reason = 0;
    ASN1_GENERALIZEDTIME *revoked = nullptr, *thisUpdate = nullptr, *nextUpdate = nullptr;
    const int found =
        OCSP_resp_find_status(basic.get(), id, &status, &reason, &revoked, &thisUpdate, &nextUpdate);
    OCSP_CERTID_free(id);
    (void)now;
    // Allows 300 seconds of clock difference; the -1 sets no limit on the age of thisUpdate.
    if (found != 1 || OCSP_check_validity(thisUpdate, nextUpdate, 300, -1) != 1) {
        ERR_clear_error();
        return kChainRevocationUnknown;
    }
    if (status == V_OCSP_CERTSTATUS_REVOKED)
        return kChainRevoked;
    return status == V_OCSP_CERTSTATUS_GOOD ? 0 : kChainRevocationUnknown;
}

// The subject alternative names of a certificate; null when it has none or does not parse.
GENERAL_NAMES* AltNames(const ByteVector& der) {
    X509Ptr x = Parse(der);
    if (!x) {
        ERR_clear_error();
        return nullptr;
    }
    // The extension is decoded into a structure of its own, which outlives x and is the caller's
    // to release with GENERAL_NAMES_free.
    return static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(x.get(), NID_subject_alt_name, nullptr, nullptr));
}

// RFC 5280 4.2.1.10: a DNS subtree covers its name and every name below it; a leading dot only those below.
bool InDnsSubtree(const std::string& host, const ASN1_IA5STRING* base) {
    std::string tree(reinterpret_cast<const char*>(ASN1_STRING_get0_data(base)),
                     static_cast<size_t>(ASN1_STRING_length(base)));
    // Only the constraint is lowercased, so the host must already be in lower case for the
    // comparisons to match.
    std::transform(tree.begin(), tree.end(), tree.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (tree.empty())
        return true;
    // The leading dot takes part in the comparison: for .example.com, a.example.com matches, but
    // example.com is shorter than the tree and does not.
    if (tree[0] == '.')
        return host.size() > tree.size() && host.compare(host.size() - tree.size(), tree.size(), tree) == 0;
    if (host == tree)
        return true;
    return host.size() > tree.size() + 1 && host[host.size() - tree.size() - 1] == '.' &&
           host.compare(host.size() - tree.size(), tree.size(), tree) == 0;
}

// The host against the DNS subtrees of every issuer in the verified chain: inside none excluded, and inside
// one permitted wherever DNS subtrees are permitted.
bool HostWithinConstraints(const std::string& host, STACK_OF(X509) * chain) {
    // Starts past the leaf, because name constraints bind the certificates below the one that
    // carries them.
    for (int i = 1; i < sk_X509_num(chain); ++i) {
        auto* nc = static_cast<NAME_CONSTRAINTS*>(
            X509_get_ext_d2i(sk_X509_value(chain, i), NID_name_constraints, nullptr, nullptr));
        if (!nc)
            continue;
        bool excluded = false;
        // The count of an absent list is -1, so the loop is skipped when there are no excluded
        // subtrees; the permitted list below works the same way.
        for (int j = 0; j < sk_GENERAL_SUBTREE_num(nc->excludedSubtrees); ++j) {
            const GENERAL_NAME* base = sk_GENERAL_SUBTREE_value(nc->excludedSubtrees, j)->base;
            excluded = excluded || (base->type == GEN_DNS && InDnsSubtree(host, base->d.dNSName));
        }
        // Subtrees of other types are passed over, so an issuer that permits only IP ranges leaves
        // anyPermitted false and does not restrict a DNS host.
        bool anyPermitted = false;
        bool permitted = false;
        for (int j = 0; j < sk_GENERAL_SUBTREE_num(nc->permittedSubtrees); ++j) {
            const GENERAL_NAME* base = sk_GENERAL_SUBTREE_value(nc->permittedSubtrees, j)->base;
            if (base->type != GEN_DNS)
                continue;
            anyPermitted = true;
            permitted = permitted || InDnsSubtree(host, base->d.dNSName);
        }
        NAME_CONSTRAINTS_free(nc);
        if (excluded || (anyPermitted && !permitted))
            return false;
    }
    return true;
}

} // namespace

// Accepts only bytes that parse as exactly one certificate. Adding one already held succeeds
// without storing it twice.
bool CertStore::Add(const ByteVector& der) {
    if (!Parse(der)) {
        ERR_clear_error();
        return false;
    }
    if (!Contains(der))
        m_certs.push_back(der);
    return true;
}

bool CertStore::Contains(const ByteVector& der) const {
    return std::find(m_certs.begin(), m_certs.end(), der) != m_certs.end();
}

// Returns the certificate blocks in the order of the text and passes over other kinds, such as
// private keys. A block that cannot be read ends the loop, and those found before it are still
// returned.
std::vector<ByteVector> PemCertificates(const std::string& pem) {
    std::vector<ByteVector> out;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  BIO_free);
    if (!bio)
        return out;
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        // On success the library allocates the name, header and data, which is why each round ends
        // by freeing all three.
        if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1)
            break;
        if (std::string(name) == "CERTIFICATE" || std::string(name) == "TRUSTED CERTIFICATE" ||
            std::string(name) == "X509 CERTIFICATE")
            out.emplace_back(data, data + length);
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
    ERR_clear_error(); // the end of the text reads as "no start line"
    return out;
}

// Returns the names as the certificate stores them, in their own letter case and with wildcards
// unexpanded. When AltNames gives null the count is -1, the loop does not run and the free does
// nothing, so the result is empty.
std::vector<std::string> CertDnsNames(const ByteVector& der) {
    std::vector<std::string> out;
    GENERAL_NAMES* names = AltNames(der);
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* n = sk_GENERAL_NAME_value(names, i);
        if (n->type != GEN_DNS)
            continue;
        const ASN1_IA5STRING* s = n->d.dNSName;
        out.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                         static_cast<size_t>(ASN1_STRING_length(s)));
    }
    GENERAL_NAMES_free(names);
    return out;
}

// Returns the raw address bytes, in the same network order HostIpAddress produces, so the two can
// be compared directly. The length is passed on as stored.
std::vector<ByteVector> CertIpAddresses(const ByteVector& der) {
    std::vector<ByteVector> out;
    GENERAL_NAMES* names = AltNames(der);
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* n = sk_GENERAL_NAME_value(names, i);
        if (n->type != GEN_IPADD)
            continue;
        const unsigned char* bytes = ASN1_STRING_get0_data(n->d.iPAddress);
        out.emplace_back(bytes, bytes + ASN1_STRING_length(n->d.iPAddress));
    }
    GENERAL_NAMES_free(names);
    return out;
}

// Accepts IPv6 with or without the brackets used in URLs: [::1] loses its brackets, fails as IPv4,
// and gives fifteen zero bytes and a 1. For text that is no address the result is false and
// address is left as it was.
bool HostIpAddress(const std::string& host, ByteVector& address) {
    std::string text = host;
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    unsigned char buf[16];
    if (inet_pton(AF_INET, text.c_str(), buf) == 1) {
        address.assign(buf, buf + 4);
        return true;
    }
    if (inet_pton(AF_INET6, text.c_str(), buf) == 1) {
        address.assign(buf, buf + 16);
        return true;
    }
    return false;
}

// The library supplies the name of the environment variable; one that is set but empty counts as
// not set.
const char* SystemCaBundlePath() {
    const char* file = X509_get_default_cert_file_env();
    const char* fromEnv = file ? std::getenv(file) : nullptr;
    return fromEnv && *fromEnv ? fromEnv : "/etc/ssl/certs/ca-certificates.crt";
}

// Returns 0 or a union of kChain bits; libraryError may be null. The host name is used here for
// name constraints alone and is not compared with the names in the leaf, so a result of 0 does not
// say that the certificate belongs to that host.
uint32_t CheckCertificateChain(const ChainRequest& request, std::string* libraryError) {
    static std::once_flag once;
    std::call_once(
        once, [] { g_stateIndex = X509_STORE_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr); });

    X509Ptr leaf = Parse(request.leaf);
    if (!leaf) {
        if (libraryError)
            *libraryError = LastLibraryError();
        return kChainOtherError;
    }
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> untrusted(
        sk_X509_new_null(), [](STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); });
    // An intermediate that does not parse is left out and does not fail the call; if the chain
    // needed it, verification reports the gap.
    for (const ByteVector& der : request.intermediates) {
        X509Ptr x = Parse(der);
        if (x && sk_X509_push(untrusted.get(), x.get()) > 0)
            x.release(); // NOLINT(bugprone-unused-return-value): the stack owns the certificate now
    }
    ERR_clear_error();

    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> own(nullptr, X509_STORE_free);
    X509_STORE* store = SystemStore();
    // The caller's roots replace the system's and are not added to them, so an empty set trusts
    // nothing.
    if (request.roots) {
        own.reset(X509_STORE_new());
        for (const ByteVector& der : request.roots->Certificates()) {
            X509Ptr x = Parse(der);
            // The store takes its own reference, so x can still release its own at the end of the
            // round.
            if (x)
                X509_STORE_add_cert(own.get(), x.get());
        }
        store = own.get();
    }
    if (!store)
        return kChainOtherError;

    // Declared after the store, leaf and intermediates because it keeps pointers to them, and so
    // is destroyed before them.
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(),
                                                                        X509_STORE_CTX_free);
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store, leaf.get(), untrusted.get()) != 1) {
        if (libraryError)
            *libraryError = LastLibraryError();
        return kChainOtherError;
    }
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    // As OpenSSL's default security level for its own connections: no key under 2048-bit RSA strength and
    // no SHA-1 signature anywhere in the chain, and a bounded chain (the depth counts intermediates only).
    X509_VERIFY_PARAM_set_auth_level(param, 2);
    // The two taken off are the leaf and the root: a limit of 10 certificates would leave 8
    // intermediates.
    X509_VERIFY_PARAM_set_depth(param, kMaxChainCertificates - 2);
    if (request.roots)
        X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN); // every given root is an anchor
    // Zero leaves the verifier on the current time.
    if (request.now != 0)
        X509_VERIFY_PARAM_set_time(param, request.now);
    VerifyState state;
    X509_STORE_CTX_set_ex_data(ctx.get(), g_stateIndex, &state);
    X509_STORE_CTX_set_verify_cb(ctx.get(), CollectErrors);
    const int ok = X509_verify_cert(ctx.get());
    // Covers a failure that never reached the callback. The inner test keeps the result nonzero
    // even when the context's own error code reads as OK.
    if (ok != 1 && state.status == 0) {
        state.status = StatusBit(X509_STORE_CTX_get_error(ctx.get()));
        if (state.status == 0)
            state.status = kChainOtherError;
    }
    // The verifier checks the names written in the certificates, while this checks the host asked
    // for. A leaf for *.example.com may pass there although an issuer excludes secret.example.com,
    // which is caught here.
    if (state.status == 0 && !request.hostName.empty() &&
        !HostWithinConstraints(request.hostName, X509_STORE_CTX_get0_chain(ctx.get())))
        state.status = kChainNameConstraint;
    // Comes last because it needs the leaf's issuer from a chain that has already been verified.
    if (request.checkRevocation && state.status == 0)
        state.status |= CheckStapledOcsp(request.stapledOcsp, leaf.get(),
                                         X509_STORE_CTX_get0_chain(ctx.get()), store, request.now);
    if (libraryError)
        *libraryError = state.firstError;
    ERR_clear_error();
    return state.status;
}

} // namespace sr::platform::crypto

/*
 * Decides whether a server's certificate may stand for a host, and says in words why not.
 * pvPkiCertValidate first looks for the host among the names of the leaf, the first certificate of
 * the collection. Only then does it hand the leaf, the other certificates and the stapled status
 * to pvPkiCertBuildChain, so a wrong name is reported before a fault in the chain. The status bits
 * of the chain check become one sentence through ChainErrorText. A root set can be loaded from a
 * PEM bundle and is passed in by pointer, without a change of ownership.
 */
#include "online/pki/cert_validation.h"

#include "platform/crypto/public_suffix.h"

#include <QFile>

#include <algorithm>
#include <cctype>

namespace sr::online {
namespace {

namespace pc = platform::crypto;

// std::tolower is defined for the values of unsigned char; a plain char above 0x7F may be
// negative, hence the lambda's parameter type.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The first failure among the status bits, in the order a user is best told about them.
QString ChainErrorText(uint32_t status) {
    static const std::pair<uint32_t, const char*> kTexts[] = {
        {pc::kChainNotTimeValid, "The certificate has expired"},
        {pc::kChainRevoked,
         "Trust for this certificate or one of the certificates in the certificate chain has been revoked"},
        {pc::kChainWeakKey, "The certificate or one of the certificates in the certificate chain has a key "
                            "weaker than 2048-bit RSA"},
        {pc::kChainTooLong, "The certificate chain is longer than 10 certificates"},
        {pc::kChainBadSignature, "The certificate or one of the certificates in the certificate chain does "
                                 "not have a valid signature"},
        {pc::kChainNotValidForUsage, "The certificate is not valid for the requested usage"},
        {pc::kChainNameConstraint, "The certificate has an invalid name. The name is not included in the "
                                   "permitted list or is explicitly excluded."},
        {pc::kChainUntrustedRoot, "The certificate or certificate chain is based on an untrusted root"},
        {pc::kChainRevocationUnknown,
         "The revocation status of the certificate or one of the certificates in the "
         "certificate chain is unknown"},
        {pc::kChainPartial, "The certificate chain is not complete"},
    };
    // Table order decides, not the value of the bits: a chain both expired and from an untrusted
    // root is reported as expired. A status with none of these bits is shown as a hex mask.
    for (const auto& [bit, text] : kTexts)
        if (status & bit)
            return QString::fromLatin1(text);
    return QStringLiteral("Unknown CertGetCertificateChain error mask (&H%1)")
        .arg(QString::number(status, 16).toUpper());
}

} // namespace

bool pvPkiHostMatches(const std::string& certificateName, const std::string& host) {
    const std::string name = Lower(certificateName);
    const std::string h = Lower(host);
    if (name.empty() || h.empty())
        return false;
    if (name.find('*') == std::string::npos)
        return name == h || name == "www." + h;
    // A wildcard stands only for the whole left-most label, and only over a registered domain: never over a
    // single label or a public suffix, where it would cover everyone's names.
    if (name.rfind("*.", 0) != 0)
        return false;
    const std::string suffix = name.substr(2);
    if (suffix.find('*') != std::string::npos || suffix.find('.') == std::string::npos ||
        pc::IsPublicSuffix(suffix))
        return false;
    // Room for at least one character and the dot in front of the suffix; for a shorter host the
    // subtraction below could wrap round.
    if (h.size() < suffix.size() + 2)
        return false;
    // Where the dot before the suffix must stand. For *.example.org the suffix has 11 characters;
    // a.example.org has 13, so dot is 1, which is also the first dot, and the host matches. For
    // a.b.example.org dot is 3 but the first dot is at 1, so the extra label makes it fail.
    const size_t dot = h.size() - suffix.size() - 1;
    return h[dot] == '.' && h.find('.') == dot && h.compare(dot + 1, std::string::npos, suffix) == 0;
}

std::vector<std::string> pvPkiCertGetDnsNames(const tls::Bytes& certificate) {
    return pc::CertDnsNames(certificate);
}

bool pvPkiCertBuildChain(const tls::Bytes& leaf, const std::vector<tls::Bytes>& intermediates,
                         const pc::CertStore* roots, bool checkRevocation, const tls::Bytes& stapledOcsp,
                         QString& errorText, const std::string& hostName) {
    pc::ChainRequest request;
    request.hostName = Lower(hostName);
    request.leaf = leaf;
    request.intermediates = intermediates;
    request.roots = roots;
    request.checkRevocation = checkRevocation;
    request.stapledOcsp = stapledOcsp;
    const uint32_t status = pc::CheckCertificateChain(request);
    // On success errorText is left as it was; pvPkiCertValidate clears it before it starts.
    if (status == 0)
        return true;
    errorText = ChainErrorText(status);
    return false;
}

bool pvPkiCertValidate(const QString& hostName, const tls::TlsCollection& certificates,
                       const tls::TlsCollection& statuses, const pc::CertStore* roots, bool checkRevocation,
                       QString& errorText) {
    errorText.clear();
    const tls::Bytes* leaf = certificates.Empty() ? nullptr : tls::ValueBytes(*certificates.ItemAt(0));
    if (leaf == nullptr || leaf->empty()) {
        errorText = QStringLiteral("No certificate is available");
        return false;
    }
    // Only the certificate whose key signed the handshake can vouch for the host; the others only help to
    // build its chain.
    const std::string host = hostName.toStdString();
    // A host given as an address is named only by the certificate's address entries, never by a DNS name
    // written like one.
    pc::ByteVector address;
    const bool byAddress = pc::HostIpAddress(host, address);
    bool named = false;
    if (byAddress) {
        const std::vector<pc::ByteVector> addresses = pc::CertIpAddresses(*leaf);
        named = std::find(addresses.begin(), addresses.end(), address) != addresses.end();
    } else {
        const std::vector<std::string> names = pvPkiCertGetDnsNames(*leaf);
        named = std::any_of(names.begin(), names.end(),
                            [&](const std::string& n) { return pvPkiHostMatches(n, host); });
    }
    if (!named) {
        errorText = QStringLiteral("No certificate subject name matches target host name");
        return false;
    }
    std::vector<tls::Bytes> intermediates;
    for (int32_t i = 1; i < certificates.Count(); ++i)
        if (const tls::Bytes* der = tls::ValueBytes(*certificates.ItemAt(i)))
            intermediates.push_back(*der);
    // Only the first status is used, as only the first certificate is the leaf; without one the
    // request carries an empty staple.
    tls::Bytes stapled;
    if (!statuses.Empty())
        if (const tls::Bytes* s = tls::ValueBytes(*statuses.ItemAt(0)))
            stapled = *s;
    // An address is no DNS name, so an empty name is passed for it and the chain's name
    // constraints are not checked.
    return pvPkiCertBuildChain(*leaf, intermediates, roots, checkRevocation, stapled, errorText,
                               byAddress ? std::string() : host);
}

std::unique_ptr<pc::CertStore> pvPkiPemImportRootCaCertStore(const QString& caBundleFile) {
    QFile file(caBundleFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    auto store = std::make_unique<pc::CertStore>();
    for (const pc::ByteVector& der :
         pc::PemCertificates(std::string(bytes.constData(), static_cast<size_t>(bytes.size()))))
        store->Add(der);
    // A bundle without certificates gives null, as an unreadable one does. Null handed on as roots
    // selects the system's roots, so a caller that wants this bundle alone has to test the result
    // first.
    if (store->Empty())
        return nullptr;
    return store;
}

} // namespace sr::online

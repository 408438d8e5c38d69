/*
 * Turns key and certificate files into the two collections a TLS connection works with, or makes a
 * self-signed pair for them. PEM text is cut into blocks by pvPkiPemGetBlocks; an encrypted PKCS#8
 * block goes on to pvPkiPemDecryptPrivateKey, which takes the structure apart with the small DER
 * reader and the template decoder here, derives the key from the password and decrypts. DER
 * elements are views into the bytes they were read from and must not outlive them. The file
 * imports return false without setting an error when there is simply no key, so a caller has to
 * tell that from a recorded failure.
 */
#include "online/pki/pki_import.h"

#include "platform/crypto/crypto_certinfo.h"
#include "platform/crypto/crypto_der.h"
#include "platform/crypto/crypto_hash.h"
#include "platform/crypto/crypto_pkcs.h"
#include "tls/crypto_utils.h"

#include <QFile>
#include <QSysInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace sr::online {

namespace pc = platform::crypto;

namespace {

constexpr std::int32_t kPkiError = static_cast<std::int32_t>(0x80040000u);
const char* const kOidPbes2 = "1.2.840.113549.1.5.13";
const char* const kOidPbkdf2 = "1.2.840.113549.1.5.12";

// One DER element: its tag, its contents and its whole size.
struct Tlv {
    std::uint8_t tag = 0;
    const std::uint8_t* body = nullptr;
    size_t size = 0;
    // Header plus contents: total - size is the length of the header, and total is the step to the
    // next element.
    size_t total = 0;
};

// Reads the element at the front of n bytes; out is unchanged on failure. 30 03 02 01 05 has its
// length in one byte: size 3, total 5. 30 82 01 0A says that two length bytes follow: size 266,
// total 270. Tags that go on past the first byte are refused.
bool ReadTlv(const std::uint8_t* p, size_t n, Tlv& out) {
    if (n < 2 || (p[0] & 0x1F) == 0x1F)
        return false;
    size_t pos = 2;
    size_t len = p[1];
    if (len & 0x80) {
        const size_t count = len & 0x7F;
        // A count of zero marks an indefinite length, which DER does not have; the limit of four
        // keeps len from overflowing.
        if (count == 0 || count > 4 || n < 2 + count)
            return false;
        len = 0;
        for (size_t i = 0; i < count; ++i)
            len = (len << 8) | p[2 + i];
        pos += count;
    }
    // Compared by subtraction: pos is not above n here, while pos + len could wrap where size_t
    // has 32 bits.
    if (len > n - pos)
        return false;
    out = Tlv{p[0], p + pos, len, pos + len};
    return true;
}

std::vector<Tlv> Children(const Tlv& seq) {
    std::vector<Tlv> items;
    size_t pos = 0;
    while (pos < seq.size) {
        Tlv t;
        if (!ReadTlv(seq.body + pos, seq.size - pos, t))
            break;
        items.push_back(t);
        pos += t.total;
    }
    return items;
}

bool OidText(const Tlv& t, std::string& out) {
    if (t.tag != 0x06 || t.size == 0)
        return false;
    std::vector<std::uint64_t> arcs;
    std::uint64_t v = 0;
    for (size_t i = 0; i < t.size; ++i) {
        if (v > (UINT64_MAX >> 7))
            return false;
        // Seven bits come from each byte, and a clear top bit ends the arc: 2A 86 48 gives 42,
        // then 6 * 128 + 72 = 840.
        v = (v << 7) | (t.body[i] & 0x7F);
        if ((t.body[i] & 0x80) == 0) {
            arcs.push_back(v);
            v = 0;
        }
    }
    // An arc left open at the end is refused. Past this test the last byte has closed an arc, so
    // arcs[0] exists.
    if (t.body[t.size - 1] & 0x80)
        return false;
    // The first value holds two arcs as 40 * a + b, with a at most 2: 42 is 1.2, while 96 is 2.16,
    // since values from 80 on belong to 2.
    const std::uint64_t first = arcs[0];
    out = first < 80 ? std::to_string(first / 40) + "." + std::to_string(first % 40)
                     : "2." + std::to_string(first - 80);
    for (size_t i = 1; i < arcs.size(); ++i)
        out += "." + std::to_string(arcs[i]);
    return true;
}

// One template letter against one element: false when the element is not of that kind.
bool DecodeLetter(const Tlv* t, char letter, tls::TlsCollection& values) {
    switch (letter) {
    case 'o': {
        std::string oid;
        if (!t || !OidText(*t, oid))
            return false;
        values.Add(oid);
        return true;
    }
    case 'x':
        if (!t || t->tag != 0x04)
            return false;
        values.Add(tls::Bytes(t->body, t->body + t->size));
        return true;
    case 'i': {
        if (!t || t->tag != 0x02 || t->size == 0 || t->size > 4)
            return false;
        // Starting from all ones for a negative number carries the sign through the shifts: FF
        // becomes -1, 08 00 becomes 2048. Four bytes at most fit the 32 bits.
        std::int32_t n = (t->body[0] & 0x80) ? -1 : 0;
        for (size_t i = 0; i < t->size; ++i)
            n = static_cast<std::int32_t>((static_cast<std::uint32_t>(n) << 8) | t->body[i]);
        values.Add(static_cast<std::int64_t>(n));
        return true;
    }
    default:
        return true;
    }
}

// Walks one element (null: an absent one) with the front of the template, consuming what it matched.
bool DecodeRaw(const Tlv* element, std::string& pattern, tls::TlsCollection& values) {
    // The template shrinks as it is matched, and the caller goes on with what is left. Recursion
    // goes no deeper than the brackets of the template, however deeply the input is nested.
    if (pattern.empty())
        return true;
    if (pattern[0] != '(')
        return DecodeLetter(element, pattern[0], values);
    pattern.erase(0, 1);
    if (element && element->tag == 0x30) {
        for (const Tlv& child : Children(*element)) {
            if (pattern.empty() || pattern[0] == ')')
                break;
            // A group waits for the next sequence, and children of other kinds are passed over.
            // This skips the optional key length that PBKDF2 parameters may have between the
            // iteration count and the hash.
            if (pattern[0] == '(') {
                if (child.tag == 0x30)
                    DecodeRaw(&child, pattern, values);
                continue;
            }
            // A letter that does not fit stays at the front and is tried on the next child.
            if (DecodeLetter(&child, pattern[0], values))
                pattern.erase(0, 1);
        }
    }
    // Placeholders for what the element lacked, up to this level's close.
    while (!pattern.empty()) {
        const char c = pattern[0];
        if (c == ')') {
            pattern.erase(0, 1);
            return true;
        }
        // An absent group still gives its placeholders: the call without an element consumes the
        // template up to the group's close.
        if (c == '(') {
            DecodeRaw(nullptr, pattern, values);
            continue;
        }
        if (c == 'o')
            values.Add(std::string());
        else if (c == 'x')
            values.Add(tls::Bytes());
        else if (c == 'i')
            values.Add(std::int64_t{0});
        pattern.erase(0, 1);
    }
    return true;
}

PkiError MakeError(const char* source, const QString& description) {
    return PkiError{kPkiError,
                    QStringLiteral("cTlsSocket::%1 (online/pki/pki_import.cpp)").arg(QLatin1String(source)),
                    description};
}

PkiError Unknown(const char* what, const std::string& oid) {
    return MakeError(
        "pvPkiPemDecryptPrivateKey",
        QStringLiteral("Unknown %1 OID (%2)").arg(QLatin1String(what), QString::fromStdString(oid)));
}

tls::Bytes ReadBinaryFile(const QString& name) {
    QFile file(name);
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return tls::Bytes(bytes.begin(), bytes.end());
}

// "A=x,B=\"y, z\"" into its attributes; a doubled quote inside a quoted value stands for one.
std::vector<pc::NameAttribute> ParseName(const QString& text) {
    std::vector<pc::NameAttribute> out;
    QString part;
    bool quoted = false;
    std::vector<QString> parts;
    // CN=a,O="b, c" becomes the parts CN=a and O=b, c: the quotes are dropped, and a comma between
    // them does not cut.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                part += c;
                ++i;
                continue;
            }
            quoted = !quoted;
            continue;
        }
        if (c == QLatin1Char(',') && !quoted) {
            parts.push_back(part);
            part.clear();
            continue;
        }
        part += c;
    }
    parts.push_back(part);
    for (const QString& p : parts) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        out.push_back({p.left(eq).trimmed().toStdString(), p.mid(eq + 1).toStdString()});
    }
    return out;
}

QString Env(const char* name) {
    return qEnvironmentVariable(name);
}

} // namespace

void pvPkiPemGetBlocks(const std::string& text, const std::string& label, tls::TlsCollection& blocks) {
    // The dashes and the word before the label belong to the search text, so PRIVATE KEY does not
    // find an RSA PRIVATE KEY block; each kind needs a call of its own.
    const std::string begin = "-----BEGIN " + label + "-----";
    const std::string end = "-----END " + label + "-----";
    std::string clean;
    clean.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(clean), [](char c) { return c != '\r'; });
    bool inside = false;
    std::string body;
    size_t pos = 0;
    while (pos <= clean.size()) {
        size_t eol = clean.find('\n', pos);
        if (eol == std::string::npos)
            eol = clean.size();
        const std::string line = clean.substr(pos, eol - pos);
        pos = eol + 1;
        if (!inside) {
            if (line.find(begin) != std::string::npos) {
                inside = true;
                body.clear();
            }
            continue;
        }
        if (line.find(end) != std::string::npos) {
            inside = false;
            // The Base64 text is the collection key, so a block already there is not added twice.
            // A block whose END line is missing is not added.
            if (!blocks.Find(body))
                blocks.Add(tls::FromBase64Array(body), body);
            continue;
        }
        // Base64 has no colon, so header lines of the form "Name: value" are passed over without
        // losing data.
        if (line.find(':') == std::string::npos)
            body += line;
    }
}

tls::TlsCollection pvPkiAsn1Decode(const tls::Bytes& der, const std::string& pattern) {
    tls::TlsCollection values;
    std::string rest = pattern;
    Tlv t;
    // Bytes that cannot be read count as an absent element: the caller gets placeholders and has
    // to notice the empty values.
    const bool ok = ReadTlv(der.data(), der.size(), t);
    DecodeRaw(ok ? &t : nullptr, rest, values);
    return values;
}

bool pvPkiPemDecryptPrivateKey(const tls::Bytes& der, const QString& password, tls::Bytes& privateKeyInfo,
                               PkiError& error) {
    privateKeyInfo.clear();
    Tlv info, encrypted;
    std::vector<Tlv> top, alg;
    // Expects a sequence of an algorithm sequence (OID and parameters) and an octet string with
    // the encrypted bytes. The order of the tests matters: top and alg are filled inside the
    // condition, each only after the element it comes from has been checked.
    if (!ReadTlv(der.data(), der.size(), info) || info.tag != 0x30 || (top = Children(info)).size() < 2 ||
        top[0].tag != 0x30 || top[1].tag != 0x04 || (alg = Children(top[0])).size() < 2) {
        error = MakeError("pvPkiPemDecryptPrivateKey",
                          QStringLiteral("The encrypted private key cannot be decoded"));
        return false;
    }
    encrypted = top[1];
    std::string scheme;
    if (!OidText(alg[0], scheme) || scheme != kOidPbes2) {
        error = Unknown("encryption scheme", scheme);
        return false;
    }
    // Going back by the header length reaches the element's first byte, so params holds it whole,
    // with tag and length, as pvPkiAsn1Decode needs it.
    const tls::Bytes params(alg[1].body - (alg[1].total - alg[1].size), alg[1].body + alg[1].size);
    // The six letters give, in order, derivation OID, salt, iterations, hash OID, cipher OID and
    // IV. Placeholders stand in for absent elements, so the indexes below keep their meaning.
    const tls::TlsCollection v = pvPkiAsn1Decode(params, "((o(xi(o)))(ox))");
    if (v.Count() != 6) {
        error = MakeError("pvPkiPemDecryptPrivateKey",
                          QStringLiteral("The encrypted private key cannot be decoded"));
        return false;
    }
    const std::string kdf = tls::ValueText(*v.ItemAt(0));
    const tls::Bytes* salt = tls::ValueBytes(*v.ItemAt(1));
    const std::int64_t iterations = tls::ValueLong(*v.ItemAt(2));
    const std::string prf = tls::ValueText(*v.ItemAt(3));
    const std::string cipherOid = tls::ValueText(*v.ItemAt(4));
    const tls::Bytes* iv = tls::ValueBytes(*v.ItemAt(5));
    if (kdf != kOidPbkdf2) {
        error = Unknown("key derivation function", kdf);
        return false;
    }
    pc::Digest digest;
    // PKCS#5 lets the hash be left out when it is HMAC with SHA-1; the placeholder is then an
    // empty text.
    if (prf.empty() || prf == "1.2.840.113549.2.7")
        digest = pc::Digest::Sha1;
    else if (prf == "1.2.840.113549.2.9")
        digest = pc::Digest::Sha256;
    else if (prf == "1.2.840.113549.2.11")
        digest = pc::Digest::Sha512;
    else {
        error = Unknown("hash", prf);
        return false;
    }
    pc::CbcCipher cipher;
    size_t keySize;
    if (cipherOid == "1.2.840.113549.3.7") {
        cipher = pc::CbcCipher::TripleDes;
        keySize = 24;
    } else if (cipherOid == "2.16.840.1.101.3.4.1.2") {
        cipher = pc::CbcCipher::Aes;
        keySize = 16;
    } else if (cipherOid == "2.16.840.1.101.3.4.1.42") {
        cipher = pc::CbcCipher::Aes;
        keySize = 32;
    } else {
        error = Unknown("encryption", cipherOid);
        return false;
    }
    const QByteArray pass = password.toLatin1();
    tls::Bytes key(keySize);
    const tls::Bytes noBytes;
    const tls::Bytes& saltBytes = salt ? *salt : noBytes;
    if (!pc::Pbkdf2Hmac(digest, reinterpret_cast<const std::uint8_t*>(pass.constData()),
                        static_cast<size_t>(pass.size()), saltBytes.data(), saltBytes.size(), iterations,
                        key.data(), key.size())) {
        error = MakeError("pvPkiPemDecryptPrivateKey.BCryptDeriveKeyPBKDF2",
                          QStringLiteral("The key cannot be derived from the password"));
        return false;
    }
    const tls::Bytes data(encrypted.body, encrypted.body + encrypted.size);
    const tls::Bytes& ivBytes = iv ? *iv : noBytes;
    const pc::CbcResult r = pc::CbcDecryptPadded(cipher, key.data(), key.size(), ivBytes.data(),
                                                 ivBytes.size(), data, privateKeyInfo);
    std::fill(key.begin(), key.end(), 0);
    // A wrong password leaves valid padding now and then; what it decrypts to is then no DER structure.
    Tlv check;
    // The outer sequence must span the decrypted bytes exactly: for 30 03 02 01 05 and one byte
    // more, total is 5 but the size is 6, and the password counts as wrong.
    if (r == pc::CbcResult::Ok && (!ReadTlv(privateKeyInfo.data(), privateKeyInfo.size(), check) ||
                                   check.tag != 0x30 || check.total != privateKeyInfo.size())) {
        std::fill(privateKeyInfo.begin(), privateKeyInfo.end(), 0);
        privateKeyInfo.clear();
        error = MakeError("pvPkiPemDecryptPrivateKey", QStringLiteral("Incorrect password"));
        return false;
    }
    if (r == pc::CbcResult::BadPadding) {
        error = MakeError("pvPkiPemDecryptPrivateKey", QStringLiteral("Incorrect password"));
        return false;
    }
    if (r != pc::CbcResult::Ok) {
        error = MakeError("pvPkiPemDecryptPrivateKey.BCryptDecrypt",
                          QStringLiteral("The private key cannot be decrypted"));
        return false;
    }
    return true;
}

bool pvPkiPemImportCertificates(const QStringList& files, const QString& password,
                                tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                                PkiError& error) {
    // Gathers the keys of all files in file order, and within a file as plain PKCS#8, decrypted
    // PKCS#8, RSA, EC. The first one is handed out.
    tls::TlsCollection keys;
    for (const QString& name : files) {
        const tls::Bytes bytes = ReadBinaryFile(name);
        const std::string text(bytes.begin(), bytes.end()); // one character per byte
        pvPkiPemGetBlocks(text, "PRIVATE KEY", keys);
        tls::TlsCollection encrypted;
        pvPkiPemGetBlocks(text, "ENCRYPTED PRIVATE KEY", encrypted);
        for (std::int32_t i = 0; i < encrypted.Count(); ++i) {
            tls::Bytes plain;
            // One key that cannot be decrypted ends the import; certificates of the files before
            // it have already been added.
            if (!pvPkiPemDecryptPrivateKey(*tls::ValueBytes(*encrypted.ItemAt(i)), password, plain, error))
                return false;
            keys.Add(std::move(plain));
        }
        pvPkiPemGetBlocks(text, "RSA PRIVATE KEY", keys);
        pvPkiPemGetBlocks(text, "EC PRIVATE KEY", keys);
        pvPkiPemGetBlocks(text, "CERTIFICATE", certificates);
    }
    if (keys.Empty())
        return false;
    // The engine reads a key collection of more than one item as a key-store reference: a set holding two
    // keys keeps the first one.
    privateKey.Clear();
    tls::Bytes key = *tls::ValueBytes(*keys.ItemAt(0));
    // The engine reads an EC key in its SEC 1 form; openssl writes one as PKCS#8 by default.
    pc::Pkcs8Key p8;
    tls::Bytes sec1;
    // The key is replaced only if it decodes as PKCS#8, is an elliptic-curve key and can be
    // exported; otherwise the bytes stay as read, as for an RSA key in PKCS#8.
    if (pc::DecodePkcs8(key.data(), key.size(), p8) && p8.algorithmOid == "1.2.840.10045.2.1" &&
        pc::ExportPrivateKey(key, sec1))
        key = std::move(sec1);
    privateKey.Add(std::move(key));
    return true;
}

bool pvPkiPkcs12ImportCertificates(const QString& file, const QString& password,
                                   tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                                   PkiError& error) {
    const tls::Bytes bytes = ReadBinaryFile(file);
    if (bytes.empty())
        return false;
    const QByteArray pass = password.toUtf8();
    pc::Pkcs12Contents contents;
    std::string libraryError;
    if (!pc::ReadPkcs12(bytes, pass.constData(), contents, libraryError)) {
        std::string second;
        // PKCS#12 derives different keys from an empty password and from none, so a second try is
        // made without one. If that fails too, the text of the first try is reported, since it
        // used the given password.
        if (!pc::ReadPkcs12(bytes, nullptr, contents, second)) {
            error = MakeError("pvPkiPkcs12ImportCertificates", QString::fromStdString(libraryError));
            return false;
        }
    }
    if (contents.PrivateKey.empty())
        return false;
    for (const pc::ByteVector& der : contents.Certificates)
        certificates.Add(der);
    privateKey.Add(contents.PrivateKey);
    return true;
}

bool pvPkiGenerSelfSignedCertificate(tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                                     const QString& subject, PkiError& error) {
    std::vector<pc::NameAttribute> name;
    // A subject that begins with CN= is parsed as a full name; other text is taken whole as the
    // common name, and an empty one is replaced by the machine's name.
    if (subject.startsWith(QLatin1String("CN="))) {
        name = ParseName(subject);
    } else {
        QString common = subject;
        if (common.isEmpty()) {
            common = Env("COMPUTERNAME");
            if (common.isEmpty())
                common = QSysInfo::machineHostName();
            // PC1 with the domain CORP.EXAMPLE gives pc1.corp.example; where the variable is not
            // set, the name stays without a domain.
            if (!Env("USERDNSDOMAIN").isEmpty())
                common += QLatin1Char('.') + Env("USERDNSDOMAIN");
            common = common.toLower();
        }
        QString user = Env("USERNAME");
        if (user.isEmpty())
            user = Env("USER");
        name = {{"CN", common.toStdString()},
                {"OU", (Env("USERDOMAIN") + QLatin1Char('\\') + user).toStdString()},
                {"O", "Wendrel Self-Signed Certificate"}};
    }
    pc::ByteVector certificate, key;
    std::string libraryError;
    if (!pc::MakeSelfSignedCertificate(name, certificate, key, libraryError)) {
        error = MakeError("pvPkiGenerSelfSignedCertificate", QString::fromStdString(libraryError));
        return false;
    }
    // Cleared only after the pair has been made, so a failure leaves the caller's earlier
    // certificate and key in place.
    certificates.Clear();
    privateKey.Clear();
    certificates.Add(std::move(certificate));
    privateKey.Add(std::move(key));
    return true;
}

} // namespace sr::online

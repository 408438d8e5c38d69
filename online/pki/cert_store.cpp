/*
 * Finds a certificate with its private key in folders of PEM files and puts it, with its chain,
 * into the collections of a TLS connection. pvPkiSystemStoreImportCertificate drives the work: it
 * splits the path, reads the store into entries, narrows them by subject or issuer and then to
 * those with a key, picks one and climbs from it to its issuers. Matches, pool and chain hold raw
 * pointers into the entry vectors, which must outlive them and not change meanwhile. Each import
 * reads the folders again.
 */
#include "online/pki/cert_store.h"

#include "platform/crypto/crypto_certinfo.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace sr::online {

namespace pc = platform::crypto;

namespace {

constexpr std::int32_t kPkiError = static_cast<std::int32_t>(0x80040000u);

struct Location {
    const char* Name;
    std::int32_t Value;
};
constexpr Location kLocations[] = {{"CURRENT_USER", 0x10000},
                                   {"LOCAL_MACHINE", 0x20000},
                                   {"CURRENT_SERVICE", 0x40000},
                                   {"SERVICES", 0x50000},
                                   {"USERS", 0x60000}};

// One certificate of the store with the key of its file when that key is its own.
struct StoreEntry {
    tls::Bytes Certificate;
    tls::Bytes Key;
    pc::CertificateFacts Facts;
};

// A store name is a folder below the location's: no empty, "." or ".." parts, so that it cannot lead out.
bool SafeStoreName(const QString& store) {
    if (store.isEmpty())
        return false;
    for (const QString& part : store.split(QLatin1Char('\\'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char('/')))
            return false;
    }
    return true;
}

std::vector<StoreEntry> ReadStore(const QString& locationName, const QString& store) {
    std::vector<StoreEntry> entries;
    if (!SafeStoreName(store))
        return entries;
    QString folder = pvPkiStoreRoot() + QLatin1Char('/') + locationName;
    for (const QString& part : store.split(QLatin1Char('\\')))
        folder += QLatin1Char('/') + part;
    QDir dir(folder);
    // Sorting by file name makes the entry order repeatable; it decides which match is taken
    // without a chooser and which parent Chain finds first.
    const QStringList files =
        dir.entryList({QStringLiteral("*.pem")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
        // New for each file, so a key can only be paired with a certificate of the same file.
        tls::TlsCollection keys, certificates;
        for (const char* label : {"PRIVATE KEY", "RSA PRIVATE KEY", "EC PRIVATE KEY"})
            pvPkiPemGetBlocks(text, label, keys);
        pvPkiPemGetBlocks(text, "CERTIFICATE", certificates);
        for (std::int32_t i = 0; i < certificates.Count(); ++i) {
            StoreEntry entry;
            entry.Certificate = *tls::ValueBytes(*certificates.ItemAt(i));
            if (!pc::DescribeCertificate(entry.Certificate, entry.Facts))
                continue;
            for (std::int32_t k = 0; k < keys.Count(); ++k) {
                const tls::Bytes& key = *tls::ValueBytes(*keys.ItemAt(k));
                if (pc::PrivateKeyMatches(key, entry.Certificate)) {
                    entry.Key = key;
                    break;
                }
            }
            // Equal DER bytes count as one certificate; the copy read first stays, with the key
            // found in its own file.
            const bool seen = std::any_of(entries.begin(), entries.end(), [&](const StoreEntry& e) {
                return e.Certificate == entry.Certificate;
            });
            if (!seen)
                entries.push_back(std::move(entry));
        }
    }
    return entries;
}

QString Hex(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (!c.isSpace())
            out += c.toUpper();
    }
    return out;
}

// The matches of a text subject: by subject text, else by thumbprint.
std::vector<const StoreEntry*> MatchPath(const std::vector<StoreEntry>& entries, const QString& subject) {
    std::vector<const StoreEntry*> out;
    for (const StoreEntry& e : entries) {
        if (subject.isEmpty() ||
            QString::fromStdString(e.Facts.Subject).contains(subject, Qt::CaseInsensitive))
            out.push_back(&e);
    }
    if (!out.empty() || subject.isEmpty())
        return out;
    // Reached only when no subject contains the text. The whole thumbprint must be equal; a part
    // of one finds nothing.
    const QString thumbprint = Hex(subject);
    for (const StoreEntry& e : entries) {
        if (QString::fromStdString(e.Facts.Thumbprint) == thumbprint)
            out.push_back(&e);
    }
    return out;
}

// Tries the authority names in the order given and returns the matches of the first name that has
// some; later names are then not looked at.
std::vector<const StoreEntry*> MatchIssuers(const std::vector<StoreEntry>& entries,
                                            const std::vector<tls::Bytes>& issuers) {
    for (const tls::Bytes& name : issuers) {
        std::vector<const StoreEntry*> out;
        for (const StoreEntry& e : entries) {
            bool valid = false;
            if (pc::IssuerHasAttributes(e.Certificate, name, valid))
                out.push_back(&e);
            // The check sets valid anew for each entry. When it stays false, the scan for this
            // name ends, but matches found before still count.
            if (!valid)
                break;
        }
        if (!out.empty())
            return out;
    }
    return {};
}

// The chain above the leaf from the store and the location's CA and Root stores, without a self-signed root.
std::vector<const StoreEntry*> Chain(const StoreEntry& leaf, const std::vector<const StoreEntry*>& pool) {
    // The leaf stays item 0. For a leaf issued by A, itself issued by the self-signed R, the list
    // grows to leaf, A, R and is cut back to leaf, A at the end.
    std::vector<const StoreEntry*> chain = {&leaf};
    for (;;) {
        const StoreEntry* current = chain.back();
        if (current->Facts.SubjectName == current->Facts.IssuerName)
            break; // self-issued: the end of the chain
        const StoreEntry* parent = nullptr;
        for (const StoreEntry* candidate : pool) {
            // Entries are told apart by address. Without this test two authorities that certified
            // each other would take turns as parent until the size limit.
            if (std::find(chain.begin(), chain.end(), candidate) != chain.end())
                continue;
            if (pc::CertificateIssuedBy(current->Certificate, candidate->Certificate)) {
                parent = candidate;
                break;
            }
        }
        // The size includes the leaf, so at most 15 certificates stand above it.
        if (parent == nullptr || chain.size() >= 16)
            break;
        chain.push_back(parent);
    }
    // TLS lets the sender leave out the root, as the other side must already have it. A
    // self-signed leaf is the only item and stays.
    const StoreEntry* last = chain.back();
    if (chain.size() > 1 && last->Facts.SubjectName == last->Facts.IssuerName)
        chain.pop_back();
    return chain;
}

} // namespace

QString pvPkiStoreRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Stingrack/certificates");
}

// Cuts at the first backslash for the location and at the last for the subject, so a store name
// may contain backslashes itself: LOCAL_MACHINE\CA\Web\shop gives 0x20000, store CA\Web and
// subject shop. Without a known location word the whole path goes to the second cut: Web\shop is
// store Web of CURRENT_USER, and plain shop is a subject in MY.
StorePath pvPkiStoreSplitPath(const QString& path) {
    StorePath out;
    const qsizetype slash = path.indexOf(QLatin1Char('\\'));
    const QString head = slash < 0 ? path : path.left(slash);
    QString rest = path;
    for (const Location& l : kLocations) {
        if (head == QLatin1String(l.Name)) {
            out.Location = l.Value;
            out.LocationName = QLatin1String(l.Name);
            rest = slash < 0 ? QString() : path.mid(slash + 1);
            break;
        }
    }
    const qsizetype last = rest.lastIndexOf(QLatin1Char('\\'));
    if (last < 0) {
        out.Subject = rest;
    } else {
        out.Store = rest.left(last);
        out.Subject = rest.mid(last + 1);
    }
    return out;
}

// Adds the certificate at the end and moves it to the front only once its key is in place.
// privateKey is not touched before the export has succeeded, so a failure keeps its earlier
// content.
bool pvPkiAppendCertContext(const tls::Bytes& certificate, const tls::Bytes& key,
                            tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                            PkiError& error) {
    certificates.Add(certificate);
    tls::Bytes exported;
    if (key.empty() || !pc::ExportPrivateKey(key, exported)) {
        error = PkiError{kPkiError,
                         QStringLiteral("cTlsSocket::pvPkiExportPrivateKey (online/pki/cert_store.cpp)"),
                         key.empty() ? QStringLiteral("The certificate has no private key")
                                     : QStringLiteral("The private key cannot be exported")};
        return false;
    }
    privateKey.Clear();
    privateKey.Add(std::move(exported));
    // The new certificate is the last item and the loop copies those before it: A, B, C becomes C,
    // A, B.
    if (certificates.Count() > 1) {
        tls::TlsCollection reordered;
        reordered.Add(certificate);
        for (std::int32_t i = 0; i + 1 < certificates.Count(); ++i)
            reordered.Add(*certificates.ItemAt(i));
        certificates = std::move(reordered);
    }
    return true;
}

bool pvPkiSystemStoreImportCertificate(const CertStoreQuery& query, const CertificateChooser* chooser,
                                       tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                                       PkiError& error) {
    StorePath path;
    if (!query.ByIssuers)
        path = pvPkiStoreSplitPath(query.Path);
    const std::vector<StoreEntry> entries = ReadStore(path.LocationName, path.Store);
    const std::vector<const StoreEntry*> matches =
        query.ByIssuers ? MatchIssuers(entries, query.Issuers) : MatchPath(entries, path.Subject);
    if (matches.empty())
        return false;
    std::vector<const StoreEntry*> keyed;
    for (const StoreEntry* e : matches) {
        if (!e->Key.empty())
            keyed.push_back(e);
    }
    const StoreEntry* chosen = nullptr;
    // A null pointer and an empty std::function both mean that there is nobody to ask.
    if (chooser == nullptr || !*chooser) {
        if (keyed.empty())
            return false;
        chosen = keyed.front();
    } else {
        if (keyed.empty())
            return false;
        QStringList descriptions;
        for (const StoreEntry* e : keyed)
            descriptions << QString::fromStdString(e->Facts.Subject) + QStringLiteral(" (") +
                                QString::fromStdString(e->Facts.Thumbprint) + QLatin1Char(')');
        const int index = (*chooser)(descriptions);
        if (index < 0 || index >= static_cast<int>(keyed.size()))
            return false;
        chosen = keyed[static_cast<size_t>(index)];
    }

    std::vector<StoreEntry> extra;
    for (const char* store : {"CA", "Root"}) {
        if (path.Store.compare(QLatin1String(store), Qt::CaseInsensitive) == 0)
            continue;
        std::vector<StoreEntry> more = ReadStore(path.LocationName, QLatin1String(store));
        std::move(more.begin(), more.end(), std::back_inserter(extra));
    }
    // Filled only after extra has stopped growing, since growth would move its entries and leave
    // the pointers dangling. The chosen store's entries come first and so are preferred as
    // parents.
    std::vector<const StoreEntry*> pool;
    pool.reserve(entries.size() + extra.size());
    for (const StoreEntry& e : entries)
        pool.push_back(&e);
    for (const StoreEntry& e : extra)
        pool.push_back(&e);
    // Only the chosen certificate's key is taken: a CA whose key sits in its file stays behind the leaf.
    const std::vector<const StoreEntry*> chain = Chain(*chosen, pool);
    const bool appended =
        pvPkiAppendCertContext(chosen->Certificate, chosen->Key, certificates, privateKey, error);
    // Item 0 is the chosen certificate, added by the call above. The others must come after that
    // call, because it moves its certificate in front of what the collection already holds.
    for (size_t i = 1; i < chain.size(); ++i)
        certificates.Add(chain[i]->Certificate);
    return appended;
}

} // namespace sr::online

/*
 * Caches parsed files by path and reloads one when its identity on disk has changed. A single
 * change is made on a copy and written at once; inside a batch, changes gather in the cached
 * document until the outermost EndBatch writes them. Reading spans pin a document so that reads
 * within them skip the check of the disk. One mutex covers the cache and also the callbacks run on
 * it.
 */
#include "platform/ini/ini_store.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/os/atomic_file.h"

namespace sr::ini {
namespace {
// A soft limit: entries in a batch or a reading span are not evicted, so the map can grow beyond
// it.
constexpr std::size_t kMaxCachedFiles = 64;
}

IniStore& IniStore::Instance() {
    static IniStore store;
    return store;
}

IniStore::Identity IniStore::Stat(const std::string& path) {
    Identity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    id.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return id;
}

IniStore::Entry& IniStore::Load(const std::string& path) {
    auto it = m_files.find(path);
    if (it != m_files.end() && it->second.batchDepth > 0)
        return it->second; // the batch owns the contents until it ends
    Identity id = Stat(path);
    // An entry whose read failed is never reused, so each call outside a batch tries the file
    // again.
    if (it != m_files.end() && it->second.id == id && it->second.readErrno == 0)
        return it->second;
    if (it == m_files.end()) {
        if (m_files.size() >= kMaxCachedFiles) {
            for (auto e = m_files.begin(); e != m_files.end();)
                e = e->second.batchDepth > 0 || e->second.readDepth > 0 ? std::next(e) : m_files.erase(e);
        }
        it = m_files.emplace(path, Entry{}).first;
    }
    Entry& e = it->second;
    // Taken before the read: if the file changes in between, the next Stat differs from this and
    // the file is loaded again.
    e.id = id;
    e.readErrno = 0;
    e.doc = IniDocument();
    if (!id.exists)
        return e;
    std::string bytes;
    int code = 0;
    if (!os::ReadFileBytes(path, bytes, nullptr, &code)) {
        // ENOENT means the file vanished after Stat, which counts as a missing file with an empty
        // document, not as an error.
        if (code != ENOENT)
            e.readErrno = code;
        else
            e.id = Identity{};
        return e;
    }
    e.doc = IniDocument::Parse(bytes);
    return e;
}

IniStore::Entry& IniStore::Held(const std::string& path) {
    auto it = m_files.find(path);
    return it != m_files.end() && it->second.readDepth > 0 ? it->second : Load(path);
}

void IniStore::Read(const std::string& path, const std::function<void(const IniDocument&)>& reader) {
    sync::LockGuard lock(m_mutex);
    reader(Held(path).doc);
}

void IniStore::BeginReading(const std::string& path) {
    sync::LockGuard lock(m_mutex);
    ++Held(path).readDepth;
}

void IniStore::EndReading(const std::string& path) {
    sync::LockGuard lock(m_mutex);
    auto it = m_files.find(path);
    if (it != m_files.end() && it->second.readDepth > 0)
        --it->second.readDepth;
}

StoreResult IniStore::WriteOut(const std::string& path, Entry& e, IniDocument& doc) {
    StoreResult r;
    TextEncoding used = doc.encoding();
    std::string bytes = doc.Serialize(&used);
    std::string error;
    int code = 0;
    if (!os::WriteFileAtomic(path, bytes, &error, &code)) {
        r.status = StoreResult::Status::WriteFailed;
        r.errnoValue = code;
        r.message = error;
        // A default Identity would match a missing file, so the inode is set to an unlikely value
        // to force a reload.
        e.id = Identity{}; // read again next time
        e.id.ino = ~0ULL;
        return r;
    }
    // After a fallback to UTF-8 the document stays UTF-8 for later writes.
    doc.setEncoding(used);
    e.doc = std::move(doc);
    // Taken after the write, so that the store's own change is not mistaken for one from outside.
    e.id = Stat(path);
    e.dirty = false;
    return r;
}

StoreResult IniStore::Modify(const std::string& path, const std::function<bool(IniDocument&)>& change) {
    sync::LockGuard lock(m_mutex);
    Entry& e = Load(path);
    if (e.readErrno != 0) {
        StoreResult r;
        r.status = StoreResult::Status::ReadFailed;
        r.errnoValue = e.readErrno;
        r.message = "cannot read " + path;
        return r;
    }
    if (e.batchDepth > 0) {
        if (change(e.doc))
            e.dirty = true;
        return {};
    }
    // Working on a copy keeps the cached document as it was when change declines or the write
    // fails.
    IniDocument copy = e.doc;
    if (!change(copy))
        return {};
    return WriteOut(path, e, copy);
}

void IniStore::BeginBatch(const std::string& path) {
    sync::LockGuard lock(m_mutex);
    Entry& e = Load(path);
    // Batches nest by count. If the file could not be read here, Modify reports ReadFailed for the
    // whole batch, as Load does not retry within one.
    ++e.batchDepth;
}

StoreResult IniStore::EndBatch(const std::string& path) {
    sync::LockGuard lock(m_mutex);
    auto it = m_files.find(path);
    if (it == m_files.end() || it->second.batchDepth == 0)
        return {};
    Entry& e = it->second;
    if (--e.batchDepth > 0 || !e.dirty)
        return {};
    // WriteOut moves its argument into e.doc, so it needs a separate object.
    IniDocument copy = e.doc;
    StoreResult r = WriteOut(path, e, copy);
    if (!r.ok()) {
        // Keep nothing of the failed batch: the next call reads the file as it is on disk.
        e.dirty = false;
        e.doc = IniDocument();
    }
    return r;
}

void IniStore::Clear() {
    sync::LockGuard lock(m_mutex);
    m_files.clear();
}

} // namespace sr::ini

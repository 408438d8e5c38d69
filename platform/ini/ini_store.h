#pragma once
// The program-wide cache of parsed INI files.
//
// Thread contract: any thread except the audio render thread; every call takes one internal mutex, so
// calls from different threads are serialised (a read never sees half a write). Each call checks the
// file's identity, size and modification time and parses it again when another process changed it,
// except a read while a reading hold of the file is open.
// Every change is written at once through WriteFileAtomic, unless a batch for that file is open: then
// changes collect in memory and the batch's end writes the file once.
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/ini/ini_document.h"
#include "platform/sync/lock.h"

namespace sr::ini {

struct StoreResult {
    enum class Status { Ok, ReadFailed, WriteFailed };
    Status status = Status::Ok;
    int errnoValue = 0;
    std::string message;
    bool ok() const { return status == Status::Ok; }
};

class IniStore {
public:
    static IniStore& Instance();

    // Runs `reader` on the current contents of `path` (an empty document when the file is missing or
    // cannot be read).
    void Read(const std::string& path, const std::function<void(const IniDocument&)>& reader);

    // Runs `change` on a copy of the contents; when it returns true the copy is written and becomes the
    // contents. A file that exists but cannot be read is never overwritten (ReadFailed).
    StoreResult Modify(const std::string& path, const std::function<bool(IniDocument&)>& change);

    // Reads between BeginReading and EndReading (they nest) see the contents as the hold found them or as
    // written here since, without checking the file again: many keys read together check it once.
    void BeginReading(const std::string& path);
    void EndReading(const std::string& path);

    // Batches nest; the outermost EndBatch writes the collected changes (if any).
    void BeginBatch(const std::string& path);
    StoreResult EndBatch(const std::string& path);

    // Forgets every cached file (tests).
    void Clear();

private:
    struct Identity {
        bool exists = false;
        unsigned long long dev = 0, ino = 0;
        long long size = 0, mtimeNs = 0, ctimeNs = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        IniDocument doc;
        Identity id;
        int readErrno = 0; // non-zero: the file exists but could not be read
        int batchDepth = 0;
        int readDepth = 0;
        bool dirty = false;
    };

    static Identity Stat(const std::string& path);
    Entry& Load(const std::string& path) SR_REQUIRES(m_mutex);
    // As Load, but as first read while a reading hold of the file is open.
    Entry& Held(const std::string& path) SR_REQUIRES(m_mutex);
    StoreResult WriteOut(const std::string& path, Entry& e, IniDocument& doc);

    sync::Mutex m_mutex;
    std::unordered_map<std::string, Entry> m_files SR_GUARDED_BY(m_mutex);
};

} // namespace sr::ini

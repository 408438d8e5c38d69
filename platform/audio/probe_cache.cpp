/*
 * Maps a file's identity to the format that probing found, in one process-wide table under its own
 * lock. The free functions build a Key from the caller's stat result and pass it to the single
 * Cache. A rewritten file gets different times or size, so its old entry no longer matches and
 * simply stays until the table is cleared.
 */
#include "platform/audio/probe_cache.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

#include "platform/sync/lock.h"

namespace sr::audioplat::probe_cache {
namespace {

struct Key {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
    timespec ctime;

    explicit Key(const struct stat& st)
        : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim), ctime(st.st_ctim) {}
    bool operator==(const Key& o) const noexcept {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct KeyHash {
    // Change time and whole seconds are left out of the hash; equal keys still hash alike, and
    // operator== tells the rest apart.
    std::size_t operator()(const Key& k) const noexcept {
        std::size_t h = std::hash<ino_t>{}(k.ino);
        for (const long long v : {static_cast<long long>(k.dev), static_cast<long long>(k.size),
                                  static_cast<long long>(k.mtime.tv_nsec)})
            h = h * 1000003u ^ std::hash<long long>{}(v);
        return h;
    }
};

// Far more files than a palette and its hot jingles hold; past it the memory starts again.
constexpr std::size_t kMaxFiles = 4096;

class Cache {
public:
    const AVInputFormat* find(const Key& key) {
        sync::LockGuard lock(m_mutex);
        const auto it = m_formats.find(key);
        return it == m_formats.end() ? nullptr : it->second;
    }
    void keep(const Key& key, const AVInputFormat* format) {
        sync::LockGuard lock(m_mutex);
        // Null is never stored, so a null from find() always means that nothing is remembered.
        if (!format) {
            m_formats.erase(key);
            return;
        }
        // Only a new key can empty a full table; updating a file already in it leaves the other
        // entries alone.
        if (m_formats.size() >= kMaxFiles && !m_formats.contains(key))
            m_formats.clear();
        m_formats.insert_or_assign(key, format);
    }

private:
    sync::Mutex m_mutex;
    std::unordered_map<Key, const AVInputFormat*, KeyHash> m_formats SR_GUARDED_BY(m_mutex);
};

Cache& cache() {
    static Cache* c = new Cache; // used by decoders that may outlive static destruction
    return *c;
}

} // namespace

const AVInputFormat* find(const struct stat& file) {
    return cache().find(Key(file));
}

void keep(const struct stat& file, const AVInputFormat* format) {
    cache().keep(Key(file), format);
}

} // namespace sr::audioplat::probe_cache

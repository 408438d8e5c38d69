/*
 * Compresses files into memory on worker threads while one consumer collects the results. Workers
 * claim jobs in index order under m_mutex, charge each job's size to m_inFlight, fill the job's
 * own Slot and mark it done. take waits for that mark, moves the result out and returns the size
 * to the budget, which lets waiting workers go on. Results must be taken in job order, or the wait
 * may be for a job the budget never lets start.
 */
#include "backup/zip/zip_parallel.h"

#include "backup/zip/zip_engine.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sr::zip {
namespace {

constexpr std::uint32_t kBlock = 65536;

// Returns less than count only at the end of the file, since a single read may deliver fewer bytes
// than asked. Errors other than an interrupted call are thrown.
std::uint32_t readFull(int fd, std::uint8_t* dst, std::uint32_t count) {
    std::uint32_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, dst + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::runtime_error(std::strerror(errno));
        if (n == 0)
            break;
        got += std::uint32_t(n);
    }
    return got;
}

} // namespace

DeflatePool::DeflatePool(std::vector<DeflateJob> jobs, unsigned threads, std::uint64_t memoryBudget)
    : m_jobs(std::move(jobs)), m_budget(memoryBudget) {
    // The slots must exist before the first thread starts, as workers index them without a check.
    for (std::size_t i = 0; i < m_jobs.size(); ++i)
        m_slots.push_back(std::make_unique<Slot>());
    // With no jobs one thread still starts and returns at once; 8 threads for 3 jobs become 3.
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(m_jobs.size())));
    for (unsigned t = 0; t < threads; ++t)
        m_threads.emplace_back([this] { work(); });
}

DeflatePool::~DeflatePool() {
    {
        sync::LockGuard<sync::Mutex> lock(m_mutex);
        // Set under the mutex, so a worker about to wait cannot miss the wake-up. m_abort then
        // ends jobs already running at their next block.
        m_stop = true;
    }
    m_abort = true;
    m_changed.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void DeflatePool::work() {
    for (;;) {
        std::size_t k;
        {
            sync::UniqueLock lock(m_mutex);
            // A job starts only while the bytes held stay within the budget, or when nothing is held:
            // the writer's next entry can always start.
            while (!m_stop && m_next < m_jobs.size() && m_inFlight != 0 &&
                   m_inFlight + m_jobs[m_next].size > m_budget)
                m_changed.wait(lock);
            if (m_stop || m_next >= m_jobs.size())
                return;
            k = m_next++;
            // take subtracts this same queued size, so the sum stays balanced even if the file has
            // changed length since.
            m_inFlight += m_jobs[k].size;
        }
        run(k);
        {
            sync::LockGuard<sync::Mutex> lock(m_mutex);
            // Setting done under the mutex publishes the result: run writes the slot without a
            // lock, and take reads the result only after it has seen done.
            m_slots[k]->done = true;
        }
        m_changed.notify_all();
    }
}

void DeflatePool::run(std::size_t k) {
    Slot& slot = *m_slots[k];
    DeflatedEntry& r = slot.result;
    const DeflateJob& job = m_jobs[k];
    const int fd = ::open(job.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.failed = true;
        r.error = "Cannot open " + job.path + ": " + std::strerror(errno);
        return;
    }
    // An exception leaving a thread function would end the process, so errors become a failed
    // result for take to return.
    try {
        std::unique_ptr<Compressor> comp = DeflateInit(zipEngine());
        if (!comp)
            throw std::runtime_error("Cannot init deflate compressor");
        const LevelSettings ls = levelSettings(job.level);
        std::vector<std::uint8_t> input(kBlock), ahead(kBlock);
        r.data.reserve(std::size_t(std::min<std::uint64_t>(job.size, 64u << 20)));
        // One block is read ahead to learn whether the current one is the last. A file of exactly
        // 65536 bytes gets 0 here on the second read, so its first block is already marked final.
        std::uint32_t aheadLen = readFull(fd, ahead.data(), kBlock);
        for (;;) {
            if (m_abort)
                throw std::runtime_error("User cancelled");
            std::swap(input, ahead);
            const std::uint32_t inLen = aheadLen;
            aheadLen = inLen ? readFull(fd, ahead.data(), kBlock) : 0;
            DeflateParams p = deflateParams(ls, input.data(), inLen, aheadLen == 0);
            if (!DeflateBlock(*comp, p, r.crc, job.level))
                throw std::runtime_error("Error compressing");
            r.data.insert(r.data.end(), p.output.begin(), p.output.end());
            r.size += inLen;
            slot.progress = r.size;
            if (p.final)
                break;
            // Incompressible data need not be kept: the writer stores the file.
            if (r.data.size() > r.size + kBlock) {
                r.stored = true;
                r.data.clear();
                r.data.shrink_to_fit();
                while (const std::uint32_t n = readFull(fd, input.data(), kBlock)) {
                    if (m_abort)
                        throw std::runtime_error("User cancelled");
                    Crc32Update(zipEngine(), input.data(), n, r.crc);
                    r.size += n;
                    slot.progress = r.size;
                }
                break;
            }
        }
        DeflateFree(comp);
        if (r.data.size() > r.size)
            r.stored = true;
        if (r.stored) {
            r.data.clear();
            r.data.shrink_to_fit();
        }
    } catch (const std::exception& ex) {
        r.failed = true;
        r.error = ex.what();
        r.data.clear();
    }
    ::close(fd);
}

DeflatedEntry DeflatePool::take(std::size_t k, const std::function<bool(std::uint64_t)>& tick) {
    Slot& slot = *m_slots[k];
    sync::UniqueLock lock(m_mutex);
    while (!slot.done) {
        // The timeout lets tick run even when no job finishes. Other jobs also signal m_changed,
        // so tick may come sooner.
        m_changed.wait_for(lock, std::chrono::milliseconds(50));
        if (slot.done)
            break;
        // Workers need the mutex to claim and finish jobs, so it is not held during the callback.
        lock.unlock();
        const bool cancel = tick(slot.progress.load());
        lock.lock();
        if (cancel) {
            // m_abort is not cleared again, so a cancel ends the whole pool and not just job k.
            m_abort = true;
            DeflatedEntry gave;
            gave.failed = true;
            gave.error = "User cancelled";
            return gave;
        }
    }
    DeflatedEntry r = std::move(slot.result);
    // A job can be taken only once: a second call would find an emptied result and subtract the
    // size twice.
    m_inFlight -= m_jobs[k].size;
    lock.unlock();
    m_changed.notify_all();
    return r;
}

} // namespace sr::zip

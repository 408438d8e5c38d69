#pragma once
// One running copy per program folder: an exclusive lock on a file in that folder, held for the
// process's life. The system releases it when the process ends in any way, a crash or a kill included.
//
// Thread contract: any thread; the object owns its descriptor.
#include <string>

namespace sr::os {

class InstanceLock {
public:
    enum class Result { Acquired, HeldByAnother, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Locks `folder`/`name` without waiting. Failed: the file cannot be made (read-only folder);
    // `error` then says why.
    Result Acquire(const std::string& folder, const std::string& name, std::string* error = nullptr);
    void Release();

private:
    int m_fd = -1;
};

} // namespace sr::os

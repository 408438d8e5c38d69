#include "platform/audio/audio_extensions.h"

#include "platform/audio/engine.h"

#include <atomic>
#include <mutex>

namespace sraudio {

namespace {
std::mutex g_mutex;
std::string g_caFile = "/etc/ssl/certs/ca-certificates.crt";
std::atomic<void (*)(void*)> g_pump{nullptr};
std::atomic<void*> g_pumpUser{nullptr};
} // namespace

void setCertificateAuthorities(const std::string& pemFile) {
    std::lock_guard lock(g_mutex);
    g_caFile = pemFile;
}

std::string certificateAuthorities() {
    std::lock_guard lock(g_mutex);
    return g_caFile;
}

void setWaitPump(void (*pump)(void*), void* user) {
    g_pumpUser.store(user);
    g_pump.store(pump);
}

void runWaitPump() {
    if (auto pump = g_pump.load())
        pump(g_pumpUser.load());
}

} // namespace sraudio

namespace sraudio {
unsigned long long latePeriods() {
    return Engine::instance().latePeriods.load(std::memory_order_relaxed);
}
} // namespace sraudio

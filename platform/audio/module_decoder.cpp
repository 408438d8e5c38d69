// Tracker modules on libopenmpt, rendered as stereo float at the requested rate, played once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <libopenmpt/libopenmpt.hpp>
#include <ostream>
#include <streambuf>
#include <vector>

#include "platform/audio/bass_api.h"
#include "platform/audio/decoder.h"

namespace sr::audioplat {
namespace {

class NullBuffer : public std::streambuf {
protected:
    // Returning the character reports success, so a stream writing here discards its text without
    // going bad.
    int overflow(int c) override { return c; }
};

constexpr off_t kMaxModuleBytes = 256 * 1024 * 1024;

class ModuleDecoder final : public Decoder {
public:
    int open(const std::string& path, int rate) {
        // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the S_ISREG check
        // below then turns such a file away.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return BASS_ERROR_FILEOPEN;
        struct stat st {};
        // The size limit is checked before the buffer is allocated, since the whole file is held
        // in memory.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxModuleBytes) {
            ::close(fd);
            return BASS_ERROR_FILEOPEN;
        }
        std::vector<char> data(std::size_t(st.st_size));
        std::size_t got = 0;
        // A read may deliver less than asked, so it repeats until the buffer is full or nothing
        // more comes.
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        ::close(fd);
        // A file that shrank after fstat leaves fewer bytes than planned; the zero tail must not
        // reach the parser.
        data.resize(got);
        if (data.empty())
            return BASS_ERROR_FILEFORM;
        try {
            NullBuffer nb;
            std::ostream silent(&nb);
            m_module = std::make_unique<openmpt::module>(data, silent);
            m_module->set_repeat_count(0);
            m_module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 4);
        } catch (...) {
            // libopenmpt reports data it cannot load by throwing; callers get an error code
            // instead.
            return BASS_ERROR_FILEFORM;
        }
        m_rate = rate;
        m_chans = 2;
        // Length in frames at the requested rate: 2.5 s at 48000 gives 120000. A module that
        // rounds to no frames is refused below.
        m_length = std::int64_t(std::llround(m_module->get_duration_seconds() * rate));
        return m_length > 0 ? 0 : BASS_ERROR_FILEFORM;
    }

    bool seek(std::int64_t frame) override {
        try {
            // The library seeks in seconds, so frame 96000 at 48000 becomes 2.0.
            m_module->set_position_seconds(double(frame) / m_rate);
        } catch (...) {
            return false;
        }
        return true;
    }

    int read(float* out, int frames) override {
        try {
            return int(m_module->read_interleaved_stereo(m_rate, std::size_t(frames), out));
        } catch (...) {
            // An exception reads as 0 frames, the same result as the end of the module.
            return 0;
        }
    }

private:
    std::unique_ptr<openmpt::module> m_module;
};

} // namespace

std::unique_ptr<Decoder> openModuleDecoder(const std::string& path, int rate, int& error) {
    auto dec = std::make_unique<ModuleDecoder>();
    error = dec->open(path, rate);
    if (error != 0)
        return nullptr;
    return dec;
}

} // namespace sr::audioplat

/*
 * Gives each test a scratch folder, moves whole files in and out of it, runs outside programs and
 * makes repeatable sample data. A test keeps a TempDir alive for as long as it needs the files,
 * builds paths with its / operator and passes them to the file helpers, run or python. Most
 * failures come back as plain values rather than exceptions: an unreadable file is an empty vector
 * and a program that could not start is a nonzero status. The event structs build on QuietEvents,
 * so each overrides just the calls it cares about.
 */
#pragma once
// Helpers of the ZIP tests: a temporary folder per test, whole-file I/O, and running a program with an
// argument vector (no shell) to capture its output and exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup/zip/zip_archive.h"

namespace ziptest {

// Hears every event and does nothing: a test overrides the events it watches.
struct QuietEvents : sr::zip::ZipEvents {
    void Progress(std::int32_t, std::int64_t, std::int64_t, bool&) override {}
    void Error(std::int32_t, std::string&, std::string&, bool&) override {}
    void BeforeCompress(std::int32_t, std::int32_t&, bool&, bool&) override {}
    // Answers false to match the empty BeforeCompress above. A struct that overrides that event
    // needs to look at this answer too.
    bool HandlesBeforeCompress() const override { return false; }
    void BeforeExtract(std::int32_t, sr::zip::ZipIo&, bool&, bool&) override {}
    void ExtractComplete(std::int32_t, const sr::zip::ZipIo&) override {}
};

// Records each Error's description.
struct ErrorList : QuietEvents {
    std::vector<std::string> errors;
    void Error(std::int32_t, std::string&, std::string& description, bool&) override {
        errors.push_back(description);
    }
};

// Cancels at the first progress.
struct CancelAtOnce : QuietEvents {
    void Progress(std::int32_t, std::int64_t, std::int64_t, bool& cancel) override { cancel = true; }
};

// Owns one folder from construction to destruction. Pass it by reference: a copy would hold the
// same path, and the first of the two to be destroyed would remove the folder under the other.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so the string
        // must be writable and is stored only after the call.
        std::string tmpl =
            (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
            "/sr_zip_XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp");
        m_path = tmpl;
    }
    ~TempDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}
inline void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}
// A missing file and an empty one both give an empty vector; use exists to tell them apart.
inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
inline bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Every path below a folder (recursive when asked), sorted, links not followed.
inline std::vector<std::string> listTree(const std::string& folder, bool recursive, bool filesOnly = false) {
    std::vector<std::string> out;
    // With an error code, a folder that cannot be opened gives an iterator already at its end, so
    // the result is an empty list and not an exception.
    std::error_code ec;
    auto add = [&](const std::filesystem::directory_entry& e) {
        if (!filesOnly || e.is_regular_file(ec))
            out.push_back(e.path().string());
    };
    if (recursive) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
            add(e);
    } else {
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            add(e);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct RunResult {
    // Stays -1 when the pipe could not be made, and is also -1 when a signal ended the program.
    int status = -1;
    std::string output;
};

// Runs argv[0] with the arguments, stdout and stderr captured together.
inline RunResult run(const std::vector<std::string>& argv, const std::string& cwd = {}) {
    int pipefd[2];
    if (::pipe(pipefd) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipefd[1], 1);
        ::dup2(pipefd[1], 2);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        // In the child, a failed chdir exits with 126 and a failed execv with 127. Both use _exit,
        // so the copy of the test process runs no exit handlers and flushes no inherited buffers.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer. The pointers before it stay
        // valid because argv outlives the call.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    RunResult r;
    char buf[4096];
    ssize_t n;
    // Output is drained to its end before waitpid, since a child that filled the pipe would block
    // while the parent waited for it. The parent's own write end is closed first; otherwise read
    // would never report the end.
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0)
        r.output.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// With -c, Python puts the extra arguments from sys.argv[1] on, so a script given one folder reads
// it as sys.argv[1].
inline RunResult python(const std::string& script, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on every run. Each byte
// is the low eight bits of one draw.
inline std::vector<std::uint8_t> randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

// Text-like data: words from a small vocabulary with some noise, compressible like config files.
inline std::vector<std::uint8_t> textLike(std::size_t n, std::uint32_t seed) {
    static const char* words[] = {"jingle ",    "Path_12=",       "C:\\Audio\\", "news.wav\r\n", "palette ",
                                  "volume=80 ", "[Settings]\r\n", "Fade=",       "Ünïcödé ",     "hot "};
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v;
    // The loop can overshoot n by at most 12 bytes: it stops growing at n - 1 plus a 12-byte word
    // and one digit. The spare 32 avoid a reallocation, and the final resize cuts back to exactly
    // n, perhaps within a word.
    v.reserve(n + 32);
    while (v.size() < n) {
        const std::string w = words[rng() % 10];
        v.insert(v.end(), w.begin(), w.end());
        if (rng() % 5 == 0)
            v.push_back(static_cast<std::uint8_t>('0' + rng() % 10));
    }
    v.resize(n);
    return v;
}

} // namespace ziptest

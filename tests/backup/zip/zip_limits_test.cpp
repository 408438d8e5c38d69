// Archives built to exhaust memory or disk: twenty directory entries sharing one 100 MiB deflate
// stream, and one honest 100 MiB entry whose extraction must stay within a small, fixed memory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/zip/zip_archive.h"
#include "tests/backup/zip/zip_test_util.h"

using namespace sr::zip;
using ziptest::TempDir;

namespace {

constexpr std::int64_t kBig = 100ll << 20;

// big.zip: one entry of 100 MiB of zeros (about 100 KB deflated); bomb.zip: the same data with
// nineteen more directory entries pointing at its local header.
void makeArchives(const TempDir& dir) {
    const auto made = ziptest::python(R"(
import sys, zipfile, struct
path = sys.argv[1]
with zipfile.ZipFile(path + '/big.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    with z.open('big.bin', 'w') as f:
        block = bytes(1 << 20)
        for _ in range(100):
            f.write(block)
data = open(path + '/big.zip', 'rb').read()
end = data.rfind(b'PK\x05\x06')
cd = struct.unpack('<I', data[end + 16:end + 20])[0]
central = data[cd:end]
entries = [central] + [central.replace(b'big.bin', b'b%02d.bin' % i) for i in range(19)]
body = b''.join(entries)
eocd = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 20, 20, len(body), cd, 0)
open(path + '/bomb.zip', 'wb').write(data[:cd] + body + eocd)
)",
                                      {dir.path()});
    ASSERT_EQ(made.status, 0) << made.output;
}

} // namespace

TEST(ZipLimits, EntriesSharingOneDeflateStreamAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    makeArchives(dir);
    EXPECT_LT(ziptest::readFile(dir / "bomb.zip").size(), 200000u);
    const std::string out = dir / "out";
    ::mkdir(out.c_str(), 0777);
    cZipArchive r;
    EXPECT_FALSE(r.OpenArchive(dir / "bomb.zip"));
    EXPECT_EQ(r.LastError(), "Invalid archive. Entry 2 overlaps another entry");
    EXPECT_FALSE(r.Extract(out));
    EXPECT_EQ(r.LastError(), "Archive not opened");
    EXPECT_TRUE(ziptest::listTree(out, true).empty());
    // Info-ZIP's unzip refuses it the same way.
    const auto unzip = ziptest::run({"/usr/bin/unzip", "-t", dir / "bomb.zip"});
    EXPECT_NE(unzip.status, 0) << unzip.output;
}

TEST(ZipLimits, A100MiBEntryExtractsWithinBoundedMemory) {
    TempDir dir;
    makeArchives(dir);
    const std::string out = dir / "out";
    ::mkdir(out.c_str(), 0777);
    // Extracted in a child process, whose peak resident size then covers the extraction alone.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipefd[0]);
        cZipArchive r;
        long result[2] = {0, 0};
        result[0] = r.OpenArchive(dir / "big.zip") && r.Extract(out) ? 1 : 0;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        result[1] = usage.ru_maxrss; // KiB
        if (::write(pipefd[1], result, sizeof result) != static_cast<ssize_t>(sizeof result))
            ::_exit(2);
        ::_exit(0);
    }
    ::close(pipefd[1]);
    long result[2] = {0, 0};
    const ssize_t got = ::read(pipefd[0], result, sizeof result);
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof result));
    EXPECT_EQ(result[0], 1);
    RecordProperty("peak_resident_kib", std::to_string(result[1]));
    EXPECT_LT(result[1], 32 * 1024) << "peak resident KiB";
    struct stat st {};
    ASSERT_EQ(::stat((out + "/big.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kBig);
}

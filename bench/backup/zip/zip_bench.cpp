// Our deflate and inflate against zlib on the same inputs, and the whole archive path against the
// Info-ZIP "zip" and "unzip" commands on the same 100 MB test set (half text-like, half incompressible)
// and on 10,000 small files.
// After the run the ratios of times and sizes are printed. SR_BENCH_ZIP_MB sets the test set's size.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_engine.h"

using namespace sr::zip;

namespace {

// Makes repeatable compressible bytes: a random word from the list, then zero to three random
// letters, until n is reached. The longest word has 16 characters, so a pass adds at most 19 bytes
// and the overshoot stays within the 32 spare bytes reserved. The final resize cuts it off,
// possibly in the middle of a word. The same seed gives the same data on every run.
std::vector<std::uint8_t> textLike(std::size_t n, std::uint32_t seed) {
    static const char* words[] = {
        "jingle ",        "Path_12=", "C:\\Audio\\", "news.wav\r\n", "palette ",         "volume=80 ",
        "[Settings]\r\n", "Fade=",    "studio ",     "hot ",         "FXV_3=0|0|0|100 ", "Color_7=#FF8800 "};
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v;
    v.reserve(n + 32);
    while (v.size() < n) {
        const std::string w = words[rng() % 12];
        v.insert(v.end(), w.begin(), w.end());
        for (unsigned k = rng() % 4; k > 0; --k)
            v.push_back(static_cast<std::uint8_t>('a' + rng() % 26));
    }
    v.resize(n);
    return v;
}

// Takes the low byte of each generator output, which leaves a compressor no pattern to use. A
// fixed seed keeps the runs comparable.
std::vector<std::uint8_t> noise(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

// The first call builds both 8 MiB buffers, whichever kind is asked for. The benchmarks call it
// ahead of their timed loop, so that cost is not measured. Any kind other than 0 returns the
// noise.
const std::vector<std::uint8_t>& input(int kind) {
    static const std::vector<std::uint8_t> text = textLike(8 << 20, 1);
    static const std::vector<std::uint8_t> random = noise(8 << 20, 2);
    return kind == 0 ? text : random;
}

// Feeds one compressor 64 KiB at a time and joins the output of the blocks into one deflate
// stream. The compressor and crc live across the blocks, while the parameters are new for each. An
// empty input never enters the loop, so it yields no output at all, not even a final block.
std::vector<std::uint8_t> oursDeflate(const std::vector<std::uint8_t>& in, int level) {
    const LevelSettings ls = levelSettings(level);
    auto comp = DeflateInit(zipEngine());
    std::uint32_t crc = 0xFFFFFFFFu;
    std::vector<std::uint8_t> out;
    out.reserve(in.size() + in.size() / 64 + 64); // as zlib's output below is sized up front
    for (std::size_t off = 0; off < in.size(); off += 65536) {
        DeflateParams p;
        p.input = in.data() + off;
        p.inputLength = static_cast<std::uint32_t>(std::min<std::size_t>(65536, in.size() - off));
        // True only for the block that reaches the end of the input. For 8 MiB that is the 128th,
        // at offset 8323072, where 8323072 + 65536 = 8388608.
        p.final = off + p.inputLength == in.size();
        p.greedy = ls.greedy;
        p.tuning1 = ls.tuning1;
        p.tuning2 = ls.tuning2;
        DeflateBlock(*comp, p, crc, level);
        out.insert(out.end(), p.output.begin(), p.output.end());
    }
    return out;
}

std::vector<std::uint8_t> zlibDeflate(const std::vector<std::uint8_t>& in, int level) {
    z_stream s{};
    // Negative window bits select raw deflate with a 32 KiB window and no zlib header or trailer.
    // The inflate benchmarks rely on that form, since they are fed this output directly.
    deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Sized to zlib's upper bound for this input, so that the single Z_FINISH call below can
    // complete the stream. It is then trimmed to the bytes really written.
    std::vector<std::uint8_t> out(deflateBound(&s, in.size()));
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

void BM_DeflateOurs(benchmark::State& state) {
    const auto& in = input(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state)
        size = oursDeflate(in, static_cast<int>(state.range(1))).size();
    // Throughput counts uncompressed bytes, so speeds at different levels can be compared. The
    // ratio is packed size over input size: 0.25 means a quarter of the input.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(in.size());
}

void BM_DeflateZlib(benchmark::State& state) {
    const auto& in = input(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state)
        size = zlibDeflate(in, static_cast<int>(state.range(1))).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(in.size());
}

void BM_InflateOurs(benchmark::State& state) {
    const auto& in = input(static_cast<int>(state.range(0)));
    // zlib packs the input here and in BM_InflateZlib, once and outside the timing, so both
    // decoders work on the same stream.
    const auto packed = zlibDeflate(in, 6);
    for (auto _ : state) {
        // Each pass needs a new decoder and crc start, because the stream is decoded from its
        // beginning again. Packed data goes in by 64 KiB pieces, and the last may be shorter.
        auto dec = InflateInit(zipEngine());
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t off = 0; off < packed.size(); off += 65536) {
            InflateParams p;
            p.input = packed.data() + off;
            p.inputLength = static_cast<std::uint32_t>(std::min<std::size_t>(65536, packed.size() - off));
            InflateBlock(*dec, p, crc);
            benchmark::DoNotOptimize(p.output.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_InflateZlib(benchmark::State& state) {
    const auto& in = input(static_cast<int>(state.range(0)));
    const auto packed = zlibDeflate(in, 6);
    // One 1 MiB buffer is overwritten by every inflate call, so the decoded data is never held
    // whole.
    std::vector<std::uint8_t> out(1 << 20);
    for (auto _ : state) {
        z_stream s{};
        inflateInit2(&s, -15);
        s.next_in = const_cast<Bytef*>(packed.data());
        s.avail_in = static_cast<uInt>(packed.size());
        int r;
        do {
            s.next_out = out.data();
            s.avail_out = static_cast<uInt>(out.size());
            r = inflate(&s, Z_NO_FLUSH);
            benchmark::DoNotOptimize(out.data());
        } while (r == Z_OK);
        // The loop above goes on only while inflate returns Z_OK; the end of the stream, or an
        // error, leaves it. The state is then released before the next pass sets up its own.
        inflateEnd(&s);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// args: input kind (0 text-like, 1 incompressible), level
BENCHMARK(BM_DeflateOurs)->ArgsProduct({{0, 1}, {1, 6, 9}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateZlib)->ArgsProduct({{0, 1}, {1, 6, 9}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOurs)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib)->Arg(0)->Unit(benchmark::kMillisecond);

// The 100 MB test set on disk, made once.
struct TestSet {
    std::string dir;
    // The input sits in a subfolder of dir, and archives and extracted files are written beside
    // it. An archive therefore never picks up itself or an earlier result.
    std::string src;
    std::uint64_t bytes = 0;
    TestSet() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/sr_zip_bench_XXXXXX";
        dir = ::mkdtemp(tmpl);
        src = dir + "/set";
        std::filesystem::create_directories(src + "/Audio");
        const char* env = std::getenv("SR_BENCH_ZIP_MB");
        const std::size_t mb = env ? static_cast<std::size_t>(std::atoi(env)) : 100;
        // Shifting by 19 gives half of mb MiB: 100 becomes 52428800 bytes, shared by ten files of
        // 5242880 bytes for each half.
        const std::size_t half = mb << 19;
        for (int i = 0; i < 10; ++i) {
            write(src + "/cfg" + std::to_string(i) + ".ini", textLike(half / 10, 10 + i));
            write(src + "/Audio/take" + std::to_string(i) + ".mp3", noise(half / 10, 20 + i));
        }
        // Repeats the integer division used for the file sizes, so the total matches what was
        // written. At 1 MB each file has 52428 bytes and the total is 1048560, not 1048576.
        bytes = 2 * (half / 10) * 10;
    }
    ~TestSet() { std::filesystem::remove_all(dir); }
    static void write(const std::string& path, const std::vector<std::uint8_t>& v) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
    }
};

// Built on the first call and shared by the benchmarks that use it. They call it before their
// loop, so making the files is not timed. The folder is removed when the static is destroyed at
// normal program exit.
TestSet& testSet() {
    static TestSet set;
    return set;
}

// Runs a program without a shell, so arguments need no quoting, and waits for it to end. The first
// argument must be a path to the program, because execv does not search PATH. Returns the exit
// code, 126 if the folder cannot be entered, 127 if the program cannot be started, or -1 if a
// signal ended it.
int runCommand(const std::vector<std::string>& argv, const std::string& cwd) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves through _exit so that it does not run the static destructors copied
        // from the parent, which would delete the test folders still in use.
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer. The other pointers refer to
        // strings owned by argv, which outlives the call.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Archive sizes in bytes under fixed keys. The archive and backup benchmarks fill it, and
// printRatios prints a size line only when both keys of a pair are there.
std::map<std::string, double> g_size;

void BM_ArchiveOurs(benchmark::State& state) {
    TestSet& set = testSet();
    const std::string out = set.dir + "/ours.zip";
    for (auto _ : state) {
        // A new archive object for each pass keeps entries from piling up, and puts both the
        // adding of files and the compression inside the measured time.
        cZipArchive zip;
        zip.AddFromFolder(set.src + "/*.*", true);
        if (!zip.CompressArchive(out, "", 6))
            state.SkipWithError(zip.LastError().c_str());
    }
    g_size["ours"] = static_cast<double>(std::filesystem::file_size(out));
    state.counters["ratio"] = g_size["ours"] / static_cast<double>(set.bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

void BM_ArchiveInfoZip(benchmark::State& state) {
    TestSet& set = testSet();
    const std::string out = set.dir + "/infozip.zip";
    for (auto _ : state) {
        // zip updates an archive that already exists, so without the removal the second pass would
        // do different work from the first.
        std::filesystem::remove(out);
        // Running inside the source folder with "." stores names relative to it. The archive is
        // left in place, since both extraction benchmarks of this set read it.
        if (runCommand({"/usr/bin/zip", "-q", "-r", "-6", out, "."}, set.src) != 0)
            state.SkipWithError("zip failed");
    }
    g_size["infozip"] = static_cast<double>(std::filesystem::file_size(out));
    state.counters["ratio"] = g_size["infozip"] / static_cast<double>(set.bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

// A studio's backup: WAV takes (a tone under noise, as recorded audio compresses), MP3 files
// (incompressible) and INI files, about 200 MB (SR_BENCH_BACKUP_MB), at level 8 beside "zip -8 -r".
struct BackupSet {
    std::string dir, src;
    std::uint64_t bytes = 0;
    BackupSet() {
        char tmpl[] = "/tmp/sr_backup_bench_XXXXXX";
        dir = ::mkdtemp(tmpl);
        src = dir + "/set";
        std::filesystem::create_directories(src + "/Audio_Sample/Beds");
        const char* env = std::getenv("SR_BENCH_BACKUP_MB");
        const std::size_t mb = env ? static_cast<std::size_t>(std::atoi(env)) : 200;
        // WAV data takes 60% of the total over 16 files and MP3 data 38% over 12. At 200 MB that
        // is 7864320 and 6640981 bytes a file; the forty INI files add 800000 bytes whatever the
        // setting.
        const std::size_t wav = (mb << 20) * 6 / 10 / 16, mp3 = (mb << 20) * 38 / 100 / 12;
        std::mt19937 rng(7);
        for (int i = 0; i < 16; ++i) {
            std::vector<std::uint8_t> v(wav);
            for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
                // The tone stays within 6000 and the noise between -256 and 255, so a sample lies
                // between -6256 and 6255 and fits 16 bits. Since k moves by two bytes, the phase
                // grows by 0.0062 * (i + 1) per sample, giving each take its own pitch.
                const int sample =
                    int(6000 * std::sin(double(k) * 0.0031 * (i + 1))) + int(rng() % 512) - 256;
                // Low byte first, as 16-bit WAV data is stored. The file holds samples only, with
                // no header.
                v[k] = std::uint8_t(sample & 0xFF);
                v[k + 1] = std::uint8_t((sample >> 8) & 0xFF);
            }
            write(src + "/Audio_Sample/take" + std::to_string(i) + ".wav", v);
        }
        for (int i = 0; i < 12; ++i)
            write(src + "/Audio_Sample/Beds/bed" + std::to_string(i) + ".mp3", noise(mp3, 40 + i));
        for (int i = 0; i < 40; ++i)
            write(src + "/cfg" + std::to_string(i) + ".ini", textLike(20000, 70 + i));
        // The divisions above round down and the INI files come on top, so the total is read from
        // the disk instead of computed.
        for (const auto& f : std::filesystem::recursive_directory_iterator(src))
            if (f.is_regular_file())
                bytes += f.file_size();
    }
    ~BackupSet() { std::filesystem::remove_all(dir); }
    static void write(const std::string& path, const std::vector<std::uint8_t>& v) {
        TestSet::write(path, v);
    }
};

BackupSet& backupSet() {
    static BackupSet set;
    return set;
}

void BM_BackupOurs(benchmark::State& state) {
    BackupSet& set = backupSet();
    const std::string out = set.dir + "/ours.zip";
    for (auto _ : state) {
        cZipArchive zip;
        // Walking the folder is part of the timed work, as it is for zip -r. Each file is stored
        // under its path relative to the set, so the two archives hold the same file names.
        for (const auto& f : std::filesystem::recursive_directory_iterator(set.src))
            if (f.is_regular_file())
                zip.AddFile(f.path().string(), std::filesystem::relative(f.path(), set.src).string());
        if (!zip.CompressArchive(out, "", 8))
            state.SkipWithError(zip.LastError().c_str());
    }
    g_size["backup_ours"] = static_cast<double>(std::filesystem::file_size(out));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

void BM_BackupInfoZip(benchmark::State& state) {
    BackupSet& set = backupSet();
    const std::string out = set.dir + "/infozip.zip";
    for (auto _ : state) {
        std::filesystem::remove(out);
        if (runCommand({"/usr/bin/zip", "-q", "-r", "-8", out, "."}, set.src) != 0)
            state.SkipWithError("zip failed");
    }
    g_size["backup_infozip"] = static_cast<double>(std::filesystem::file_size(out));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

// Unpacks infozip.zip, the archive BM_ArchiveInfoZip leaves behind, so that benchmark must have
// run earlier in the same process. Reading the same archive as BM_ExtractUnzip keeps the packed
// input equal on both sides.
void BM_ExtractOurs(benchmark::State& state) {
    TestSet& set = testSet();
    const std::string out = set.dir + "/out_ours";
    for (auto _ : state) {
        // Clearing the output is inside the timing here and in BM_ExtractUnzip alike, so both
        // figures include deleting the previous pass's files.
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        cZipArchive zip;
        // Extract is tried only if the archive opened; LastError reports on whichever step failed.
        if (!zip.OpenArchive(set.dir + "/infozip.zip") || !zip.Extract(out))
            state.SkipWithError(zip.LastError().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

void BM_ExtractUnzip(benchmark::State& state) {
    TestSet& set = testSet();
    const std::string out = set.dir + "/out_unzip";
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        if (runCommand({"/usr/bin/unzip", "-q", "-o", set.dir + "/infozip.zip", "-d", out}, set.dir) != 0)
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

// 10,000 small files in 20 folders, packed once by Info-ZIP: extraction cost per file.
struct ManySet {
    std::string dir;
    std::string archive;
    ManySet() {
        char tmpl[] = "/tmp/sr_zip_bench_many_XXXXXX";
        dir = ::mkdtemp(tmpl);
        const std::string src = dir + "/set";
        // Files go round the 20 folders, 500 to each, with sizes from 200 to 1999 bytes. File
        // 1805, for example, lands in "Palette 5" with 205 bytes. The seed changes with i, so the
        // contents differ too.
        for (int i = 0; i < 10000; ++i) {
            const std::string folder = src + "/Palette " + std::to_string(i % 20);
            std::filesystem::create_directories(folder);
            TestSet::write(
                folder + "/button" + std::to_string(i) + ".ini",
                textLike(200 + static_cast<std::size_t>(i % 1800), 100 + static_cast<std::uint32_t>(i)));
        }
        archive = dir + "/many.zip";
        runCommand({"/usr/bin/zip", "-q", "-r", "-6", archive, "."}, src);
    }
    ~ManySet() { std::filesystem::remove_all(dir); }
};

ManySet& manySet() {
    static ManySet set;
    return set;
}

// Gives an extraction an empty, existing output folder with the clock stopped, so that deleting
// 10,000 old files does not hide the cost being measured.
void clearFolder(benchmark::State& state, const std::string& out) {
    state.PauseTiming();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    ::sync(); // the removal's writes are not charged to the next run
    state.ResumeTiming();
}

void BM_ExtractManyOurs(benchmark::State& state) {
    ManySet& set = manySet();
    const std::string out = set.dir + "/out_ours";
    for (auto _ : state) {
        clearFolder(state, out);
        cZipArchive zip;
        if (!zip.OpenArchive(set.archive) || !zip.Extract(out))
            state.SkipWithError(zip.LastError().c_str());
    }
    state.counters["files"] = 10000;
}

// unzip into a cleared folder, then (flush) a flush of the same files and their folders with coreutils
// sync, as a restore that must survive a crash needs.
void extractManyWithUnzip(benchmark::State& state, bool flush) {
    ManySet& set = manySet();
    const std::string out = set.dir + "/out_unzip";
    for (auto _ : state) {
        clearFolder(state, out);
        if (runCommand({"/usr/bin/unzip", "-q", "-o", set.archive, "-d", out}, set.dir) != 0)
            state.SkipWithError("unzip failed");
        // The plain variant ends its pass here, timing unzip alone.
        if (!flush)
            continue;
        std::vector<std::string> names{"/usr/bin/sync"};
        // Collects files and folders, because a new file's directory entry has to reach the disk
        // as well as its contents. Building the list counts towards the time.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
            names.push_back(entry.path().string());
        // The iterator does not yield its own root, so it is added by hand. That makes 10021
        // names: 10,000 files, 20 folders and the root, passed to a single sync command.
        names.push_back(out);
        if (runCommand(names, set.dir) != 0)
            state.SkipWithError("sync failed");
    }
    state.counters["files"] = 10000;
}

void BM_ExtractManyUnzip(benchmark::State& state) {
    extractManyWithUnzip(state, false);
}

void BM_ExtractManyUnzipFlushed(benchmark::State& state) {
    extractManyWithUnzip(state, true);
}

// Benchmarks run in the order they are registered, so BM_ArchiveInfoZip has to stay above the two
// extractions that read its archive. Real time is used because work done in a child process is
// missing from this process's CPU time. The iteration count and real-time mark become part of the
// reported name, so changing either here means changing the names in printRatios.
BENCHMARK(BM_ExtractManyUnzip)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractManyUnzipFlushed)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractManyOurs)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveInfoZip)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveOurs)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupInfoZip)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupOurs)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractUnzip)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractOurs)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the real time of every run so that the comparison can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores the time per iteration under the full benchmark name, then hands the runs on so that
    // the usual table is still printed. A later run of the same name replaces the earlier one.
    // Times are in each benchmark's own unit; all are registered in milliseconds, which makes them
    // divisible by one another.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            m_time[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        // Prints nothing when either name is absent, as after a filtered run, or when the divisor
        // is not positive. With 30 ms for a and 20 ms for b it prints 1.50x; a value under 1 means
        // a was faster.
        auto ratio = [&](const std::string& a, const std::string& b) {
            const auto x = m_time.find(a), y = m_time.find(b);
            if (x == m_time.end() || y == m_time.end() || y->second <= 0)
                return;
            std::printf("%-40s %.2fx the time of %s\n", a.c_str(), x->second / y->second, b.c_str());
        };
        std::printf("\n");
        // Forms names such as BM_DeflateOurs/0/6, input kind then level, which must match the
        // ArgsProduct lists of the registrations.
        for (const char* kind : {"0", "1"})
            for (const char* level : {"1", "6", "9"})
                ratio(std::string("BM_DeflateOurs/") + kind + "/" + level,
                      std::string("BM_DeflateZlib/") + kind + "/" + level);
        ratio("BM_InflateOurs/0", "BM_InflateZlib/0");
        ratio("BM_ArchiveOurs/iterations:2/real_time", "BM_ArchiveInfoZip/iterations:2/real_time");
        ratio("BM_ExtractOurs/iterations:2/real_time", "BM_ExtractUnzip/iterations:2/real_time");
        ratio("BM_ExtractManyOurs/iterations:5/real_time", "BM_ExtractManyUnzip/iterations:5/real_time");
        ratio("BM_ExtractManyOurs/iterations:5/real_time",
              "BM_ExtractManyUnzipFlushed/iterations:5/real_time");
        ratio("BM_BackupOurs/iterations:2/real_time", "BM_BackupInfoZip/iterations:2/real_time");
        if (g_size.count("backup_ours") && g_size.count("backup_infozip"))
            std::printf("%-40s %.4fx the size of Info-ZIP's archive at level 8\n", "backup size",
                        g_size.at("backup_ours") / g_size.at("backup_infozip"));
        if (g_size.count("ours") && g_size.count("infozip"))
            std::printf("%-40s %.3fx the size of Info-ZIP's archive at level 6\n", "archive size",
                        g_size.at("ours") / g_size.at("infozip"));
    }

private:
    std::map<std::string, double> m_time;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Passed in place of the default console reporter. The ratios are printed only after the whole
    // run, because they need the times of both sides of a pair.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

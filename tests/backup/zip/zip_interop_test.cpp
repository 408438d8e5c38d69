// Interoperability: archives we write pass Info-ZIP's "unzip -t" and Python's zipfile and extract under
// their own names with unzip, bsdtar and Python; archives made by Info-ZIP, bsdtar and Python (to files
// and to pipes) extract byte for byte with us.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_paths.h"
#include "tests/backup/zip/zip_test_util.h"

using namespace sr::zip;
using ziptest::TempDir;

namespace {

// Python's view of an archive: testzip() result, then one line per entry "name|method|crc|size|csize|flags".
const char* kPyInfo = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    print('testzip', bad)
    print('comment', z.comment.decode('cp437'))
    for i in z.infolist():
        print('%s|%d|%08x|%d|%d|%d' % (i.filename, i.compress_type, i.CRC, i.file_size, i.compress_size, i.flag_bits))
)";

// Splits at '\n' and keeps empty lines in the middle. A final newline adds no empty element:
// "a\nb\n" gives "a" and "b", and an empty string gives an empty vector.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t nl = s.find('\n', start);
        if (nl == std::string::npos)
            nl = s.size();
        out.push_back(s.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

// Compares what Python lists with what the writer recorded in its entries, pairing the two by
// position. Call it only after CompressArchive on the same object, since the expected CRC, sizes,
// flags and offsets are read from w.entries(). An ASSERT that fails here returns from this helper
// only, so the calling test runs on.
void expectPythonAgrees(const std::string& archive, const cZipArchive& w, const std::string& comment = "") {
    const auto r = ziptest::python(kPyInfo, {archive});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto out = lines(r.output);
    // The script prints the testzip and comment lines before the entries, even when the comment is
    // empty, so the entries start at index 2. That holds for comments of one line; a line break in
    // the comment would shift them.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], "testzip None");
    EXPECT_EQ(out[1], "comment " + comment);
    std::size_t k = 2;
    for (const ZipEntry& e : w.entries()) {
        // A negative offset means the entry has no line in Python's listing. It is passed over
        // without moving k, so the entries after it still meet their own lines.
        if (e.Offset < 0)
            continue;
        ASSERT_LT(k, out.size());
        char want[512];
        // The lambda's string is a temporary that lives until the end of this full expression, so
        // the pointer from c_str() is valid while snprintf runs. Entries keep their names with
        // backslashes and Python lists them with slashes: "cfg\text.ini" has to be expected as
        // "cfg/text.ini".
        std::snprintf(
            want, sizeof want, "%s|%d|%08x|%lld|%lld|%d",
            [&] {
                std::string n = e.FileName;
                for (char& c : n)
                    if (c == '\\')
                        c = '/';
                return n;
            }()
                .c_str(),
            e.Method, e.Crc32, static_cast<long long>(e.Size), static_cast<long long>(e.CompressedSize),
            e.Flags);
        EXPECT_EQ(out[k], want);
        ++k;
    }
}

void expectUnzipTestPasses(const std::string& archive) {
    // The exit status and the closing message are both checked. With EXPECT, a failure here still
    // lets the caller go on to the comparison with Python.
    const auto r = ziptest::run({"/usr/bin/unzip", "-t", archive});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("No errors detected"), std::string::npos) << r.output;
}

} // namespace

// Writes the same four inputs with seven sets of options and has both tools check each archive.
// The inputs differ in kind: text that compresses, noise that does not, a file without bytes and a
// folder.
TEST(ZipInterop, OurArchivesPassUnzipAndPython) {
    TempDir dir;
    ziptest::writeFile(dir / "text.ini", ziptest::textLike(300000, 31));
    ziptest::writeFile(dir / "noise.bin", ziptest::randomBytes(100000, 32));
    ziptest::writeFile(dir / "empty.txt", "");
    ::mkdir((dir / "folder").c_str(), 0777);
    struct Case {
        std::string name;
        int level;
        std::int32_t utf8;
        std::int32_t zip64;
        std::string comment;
    };
    // The columns are level, UTF-8 use, ZIP64 use and archive comment. "l8" forces UTF-8 alone,
    // "l9" forces ZIP64 alone and "z64" forces both; the others leave the two choices to the
    // writer.
    const std::vector<Case> cases = {
        {"l0", 0, kUseAsNeeded, kUseAsNeeded, ""}, {"l1", 1, kUseAsNeeded, kUseAsNeeded, ""},
        {"l5", 5, kUseAsNeeded, kUseAsNeeded, ""}, {"l6", 6, kUseAsNeeded, kUseAsNeeded, "Studio backup"},
        {"l8", 8, kUseAlways, kUseAsNeeded, ""},   {"l9", 9, kUseAsNeeded, kUseAlways, "zip64 comment"},
        {"z64", 6, kUseAlways, kUseAlways, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new writer for each case, so the entries of the case before are not added a second
        // time.
        cZipArchive w;
        ASSERT_TRUE(w.AddFile(dir / "text.ini", "cfg\\text.ini"));
        // The euro sign has no place in code page 437, which Python assumes for names not marked
        // as UTF-8. The cases that use UTF-8 only as needed must therefore still mark this name,
        // or Python's listing would differ.
        ASSERT_TRUE(w.AddFile(dir / "noise.bin", "Jingles\\Nüws & Spört €.bin"));
        ASSERT_TRUE(w.AddFile(dir / "empty.txt"));
        // Both the source path and the stored name end in a separator, which is how this test adds
        // a folder rather than a file.
        ASSERT_TRUE(w.AddFile(dir / "folder/", "Audio\\Sub folder\\"));
        const std::string archive = dir / (c.name + ".zip");
        ASSERT_TRUE(w.CompressArchive(archive, c.comment, c.level, c.utf8, c.zip64)) << w.LastError();
        expectUnzipTestPasses(archive);
        expectPythonAgrees(archive, w, c.comment);
    }
}

// Writes ten entries large and small, checks that events and entries keep the order of the AddFile
// calls, reads the archive back, and then cancels a second write by the same writer.
TEST(ZipInterop, EntriesDeflatedAheadOnWorkersStayInOrderAndCancelLeavesNoArchive) {
    TempDir dir;
    cZipArchive w;
    std::vector<std::vector<std::uint8_t>> data;
    // Files 2, 5 and 8 are noise, the other six are text. Adding i to the size and the seed makes
    // each file differ from the rest in length and content, so data stored under the wrong name
    // shows up in the comparison after extraction.
    for (int i = 0; i < 9; ++i) {
        // Compressible and incompressible files of worker size, mixed, and a small one between them.
        data.push_back(i % 3 == 2 ? ziptest::randomBytes(400000 + i, 50 + i)
                                  : ziptest::textLike(600000 + i, 60 + i));
        const std::string path = dir / ("f" + std::to_string(i) + ".bin");
        ziptest::writeFile(path, data.back());
        ASSERT_TRUE(w.AddFile(path, "Audio\\f" + std::to_string(i) + ".bin"));
        // The small file goes in right after f4 and so becomes entry 5, which moves f5 to f8 to
        // the indexes 6 to 9. The check after extraction therefore goes by file name and not by
        // index.
        if (i == 4) {
            ziptest::writeFile(dir / "small.ini", "[x]\r\n");
            ASSERT_TRUE(w.AddFile(dir / "small.ini"));
        }
    }
    // Records an index only when it differs from the one before: events for 0, 0, 1, 1 leave 0, 1.
    // A late event for entry 0 would leave 0, 1, 0, which is no longer sorted. The vector has no
    // lock, so the handler relies on events arriving on one thread.
    struct Order : ziptest::QuietEvents {
        std::vector<std::int32_t> entries;
        void Progress(std::int32_t idx, std::int64_t, std::int64_t, bool&) override {
            if (entries.empty() || entries.back() != idx)
                entries.push_back(idx);
        }
    } order;
    w.SetEvents(&order);
    const std::string archive = dir / "many.zip";
    ASSERT_TRUE(w.CompressArchive(archive, "", 8)) << w.LastError();
    EXPECT_TRUE(std::is_sorted(order.entries.begin(), order.entries.end()))
        << "events come in entry order on this thread";
    expectUnzipTestPasses(archive);
    expectPythonAgrees(archive, w, "");

    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(archive));
    const std::string out = dir / "out";
    ::mkdir(out.c_str(), 0777);
    ASSERT_TRUE(r.Extract(out)) << r.LastError();
    // The stored names begin with "Audio\", so the files are expected in a folder Audio below the
    // output folder.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ziptest::readFile(out + "/Audio/f" + std::to_string(i) + ".bin"), data[std::size_t(i)])
            << i;

    // A cancel while workers run ends the write; nothing is left under the archive's name.
    const std::string cancelled = dir / "cancelled.zip";
    // The counter goes up before the comparison, so events 1 to 3 carry on and the fourth asks for
    // the cancel, as does each one after it. The write must report at least four progress events
    // for this to take effect.
    struct CancelAtTheFourth : ziptest::QuietEvents {
        int events = 0;
        void Progress(std::int32_t, std::int64_t, std::int64_t, bool& cancel) override {
            cancel = ++events > 3;
        }
    } cancel;
    // The writer that has just completed an archive is used again with its entries unchanged, so
    // only the handler and the target path differ from the run that succeeded.
    w.SetEvents(&cancel);
    EXPECT_FALSE(w.CompressArchive(cancelled, "", 8));
    EXPECT_EQ(w.LastError(), "User cancelled");
    struct stat st {};
    // A result other than 0 from stat means that the path cannot be found; the contents of st are
    // not used.
    EXPECT_NE(::stat(cancelled.c_str(), &st), 0);
}

// Packs one tree with Info-ZIP at three levels and compares our extraction with the source folder.
// The tree includes an empty folder, a file of zero bytes, a name with a space and a name with
// accents.
TEST(ZipInterop, InfoZipArchivesExtractByteForByte) {
    TempDir dir;
    const std::string src = dir / "src";
    ::mkdir(src.c_str(), 0777);
    ::mkdir((src + "/Audio").c_str(), 0777);
    ::mkdir((src + "/Audio/empty").c_str(), 0777);
    ziptest::writeFile(src + "/sr.ini", ziptest::textLike(120000, 41));
    ziptest::writeFile(src + "/Audio/intro jingle.mp3", ziptest::randomBytes(90000, 42));
    ziptest::writeFile(src + "/Audio/zero.wav", "");
    ziptest::writeFile(src + "/Audio/Ünïcödé.txt", "accents");
    for (const char* level : {"-0", "-6", "-9"}) {
        SCOPED_TRACE(level);
        const std::string archive = dir / (std::string("iz") + level + ".zip");
        // Zip runs inside src and packs ".", so the stored names are relative to the tree. The
        // archive lies outside src and cannot end up packing itself.
        const auto made = ziptest::run({"/usr/bin/zip", "-q", "-r", level, archive, "."}, src);
        ASSERT_EQ(made.status, 0) << made.output;
        cZipArchive r;
        ASSERT_TRUE(r.OpenArchive(archive)) << r.LastError();
        const std::string out = dir / (std::string("out") + level);
        ::mkdir(out.c_str(), 0777);
        ASSERT_TRUE(r.Extract(out)) << r.LastError();
        // Extract returning true is not enough: the error text must be empty as well, so a message
        // left behind by a successful call also fails the test.
        EXPECT_EQ(r.LastError(), "");
        // A recursive diff also reports names found on one side only, so a missing empty folder or
        // an extra file gives a nonzero status just as changed bytes do.
        const auto diff = ziptest::run({"/usr/bin/diff", "-r", src, out});
        EXPECT_EQ(diff.status, 0) << diff.output;
    }
}

TEST(ZipInterop, PythonArchivesExtractByteForByte) {
    TempDir dir;
    // The raw string hands the backslashes to Python untouched, and Python then reads '\\' and
    // '\r\n' as its own escapes. One text line is 26 bytes, so the 4000 copies make 104000 bytes.
    // The script also saves the text and the noise as plain files, so the C++ side compares with
    // those and need not generate the same bytes.
    const std::string script = R"(
import sys, zipfile, random
random.seed(5)
noise = bytes(random.getrandbits(8) for _ in range(70000))
text = ('Path_1=C:\\Audio\\news.wav\r\n' * 4000).encode()
for name, method, z64, comment in [('stored', zipfile.ZIP_STORED, False, b''),
                                   ('deflated', zipfile.ZIP_DEFLATED, False, b'made by python'),
                                   ('zip64', zipfile.ZIP_DEFLATED, True, b'')]:
    with zipfile.ZipFile(sys.argv[1] + '/' + name + '.zip', 'w', method) as z:
        z.comment = comment
        with z.open('cfg/sr.ini', 'w', force_zip64=z64) as f: f.write(text)
        with z.open('Jingles/Ünïcödé €.bin', 'w', force_zip64=z64) as f: f.write(noise)
        z.writestr('empty.txt', b'')
        z.writestr('Audio/', b'')
open(sys.argv[1] + '/text', 'wb').write(text)
open(sys.argv[1] + '/noise', 'wb').write(noise)
)";
    const auto made = ziptest::python(script, {dir.path()});
    ASSERT_EQ(made.status, 0) << made.output;
    const auto text = ziptest::readFile(dir / "text");
    const auto noise = ziptest::readFile(dir / "noise");
    for (const std::string name : {"stored", "deflated", "zip64"}) {
        SCOPED_TRACE(name);
        cZipArchive r;
        ASSERT_TRUE(r.OpenArchive(dir / (name + ".zip"))) << r.LastError();
        // Two entries written through z.open, the empty file and the folder "Audio/", which counts
        // as an entry of its own.
        ASSERT_EQ(r.FileCount(), 4);
        EXPECT_EQ(r.Comment(), name == "deflated" ? "made by python" : "");
        // Row 1 is the second entry, as indexes start at 0. The reader gives the name with a
        // backslash although Python stored a slash.
        EXPECT_EQ(std::get<std::string>(r.FileInfo(1, 0).value), "Jingles\\Ünïcödé €.bin");
        const std::string out = dir / ("out_" + name);
        ::mkdir(out.c_str(), 0777);
        ASSERT_TRUE(r.Extract(out)) << r.LastError();
        EXPECT_EQ(r.LastError(), "");
        EXPECT_EQ(ziptest::readFile(out + "/cfg/sr.ini"), text);
        EXPECT_EQ(ziptest::readFile(out + "/Jingles/Ünïcödé €.bin"), noise);
        EXPECT_TRUE(ziptest::exists(out + "/empty.txt"));
        EXPECT_TRUE(ziptest::exists(out + "/Audio"));
    }
}

// The classic end record counts entries in 16 bits, so neither 70000 nor 65600 fits and the real
// count has to come from the ZIP64 records. Checked in both directions: Python writes and we read,
// then we write and Python reads.
TEST(ZipInterop, PythonArchiveWithMoreThan65535Entries) {
    TempDir dir;
    const auto made = ziptest::python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    for i in range(70000):
        z.writestr('f/%05d.txt' % i, b'%d' % i)
)",
                                      {dir / "many.zip"});
    ASSERT_EQ(made.status, 0) << made.output;
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(dir / "many.zip")) << r.LastError();
    ASSERT_EQ(r.FileCount(), 70000);
    ByteArray out;
    // The last entry, whose content is its own index as text. Getting "69999" back shows that the
    // directory was followed to its end with the index still matching the entry.
    ASSERT_TRUE(r.Extract(&out, 69999));
    EXPECT_EQ(std::string(out.begin(), out.end()), "69999");

    // And ours: past 65534 entries the ZIP64 records are written without being asked for.
    cZipArchive w;
    // The content is a single byte that wraps at 256, so entries 0 and 256 hold the same data. The
    // names are the decimal numbers and stay distinct.
    for (int i = 0; i < 65600; ++i)
        ASSERT_TRUE(w.AddFile(ZipIo::copyOf({static_cast<std::uint8_t>(i)}), std::to_string(i)));
    ASSERT_TRUE(w.CompressArchive(dir / "ours_many.zip", "", 0));
    const auto py = ziptest::python(
        "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(len(z.infolist()), z.testzip())",
        {dir / "ours_many.zip"});
    // Print puts one space between its arguments, and testzip() gives None when it finds no bad
    // entry. One line thus confirms both the count and the CRC of the entries.
    EXPECT_EQ(py.output, "65600 None\n");
}

TEST(ZipInterop, StreamedArchiveWithoutDirectoryIsReadByTheLocalHeaderScan) {
    // Python writing to a pipe puts the sizes in data descriptors; the central directory is then cut off.
    TempDir dir;
    // The Pipe class offers no seeking, so zipfile cannot go back to fill in the local headers and
    // writes the sizes after the data. Cutting at the first central header signature also removes
    // the end record, which comes after the directory.
    const auto made = ziptest::python(R"(
import sys, zipfile, io
class Pipe(io.RawIOBase):
    def __init__(self): self.data = bytearray()
    def writable(self): return True
    def write(self, b): self.data += b; return len(b)
p = Pipe()
with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('first.txt', b'alpha ' * 5000)
    z.writestr('second.txt', b'beta ' * 3000)
data = bytes(p.data)
first_central = data.find(b'PK\x01\x02')
open(sys.argv[1], 'wb').write(data[:first_central])
)",
                                      {dir / "streamed.zip"});
    ASSERT_EQ(made.status, 0) << made.output;
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(dir / "streamed.zip")) << r.LastError();
    ASSERT_EQ(r.FileCount(), 2);
    ByteArray out;
    // Entry 1 is the telling one: its start can be found only if the end of entry 0, whose size is
    // not in its local header, was determined correctly. It must come to 3000 times "beta ", or
    // 15000 bytes.
    ASSERT_TRUE(r.Extract(&out, 1)) << r.LastError();
    std::string expected;
    for (int i = 0; i < 3000; ++i)
        expected += "beta ";
    EXPECT_EQ(std::string(out.begin(), out.end()), expected);
}

namespace {

// The tree the other tools pack: a file of exactly 64 KiB of noise (its deflated form is larger than
// the file), a small text, a one-byte file, an empty file and a sub-folder with a non-ASCII name.
std::string makeToolTree(const TempDir& dir) {
    // The tree gets its own folder so that archives can be written next to it, as "../name.zip",
    // without being picked up when "." is packed.
    std::string src = dir / "src";
    ::mkdir(src.c_str(), 0777);
    ::mkdir((src + "/sub").c_str(), 0777);
    ziptest::writeFile(src + "/exact64k.bin", ziptest::randomBytes(65536, 51));
    ziptest::writeFile(src + "/text.ini", "[Settings]\r\nVolume=80\r\n");
    ziptest::writeFile(src + "/one.bin", "1");
    ziptest::writeFile(src + "/sub/empty.txt", "");
    ziptest::writeFile(src + "/sub/Müsik é.wav", ziptest::textLike(50000, 52));
    return src;
}

// A shell is needed for the pipes and redirections in the commands. For a pipeline, sh returns the
// status of the last command, so after "zip ... | cat" it is the extraction that tells whether the
// archive itself is good.
ziptest::RunResult shell(const std::string& command, const std::string& cwd) {
    return ziptest::run({"/bin/sh", "-c", command}, cwd);
}

// Opens and extracts everything with us into a new folder, which must then equal the source tree.
void expectExtractsLike(const std::string& archive, const std::string& src, const std::string& out) {
    // The output folder has to be new for each call, because diff would report files left from an
    // earlier extraction. A failed ASSERT ends this helper but not the test that called it.
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(archive)) << r.LastError();
    ::mkdir(out.c_str(), 0777);
    ASSERT_TRUE(r.Extract(out)) << r.LastError();
    EXPECT_EQ(r.LastError(), "");
    const auto diff = ziptest::run({"/usr/bin/diff", "-r", src, out});
    EXPECT_EQ(diff.status, 0) << diff.output;
}

// The archive up to its first central header: what the local header scan has to work with.
std::string withoutDirectory(const TempDir& dir, const std::string& archive) {
    // Cutting at the first central header drops all that follows it: the directory, the end record
    // and any padding. If no such header is found, the copy is the whole archive. Each call writes
    // the same "cut.zip", so a result must be used before the next call replaces it.
    auto data = ziptest::readFile(archive);
    const std::string sig = "PK\x01\x02";
    const auto at = std::search(data.begin(), data.end(), sig.begin(), sig.end());
    data.erase(at, data.end());
    std::string cut = dir / "cut.zip";
    ziptest::writeFile(cut, data);
    return cut;
}

} // namespace

// Runs bsdtar over the tool tree, to a file and to a pipe, with names listed and with ".",
// deflated and stored. Each archive is extracted twice: through its directory and again with the
// directory cut off.
TEST(ZipInterop, BsdtarArchivesExtractByteForByte) {
    TempDir dir;
    const std::string src = makeToolTree(dir);
    const std::string files = "exact64k.bin text.ini one.bin sub";
    struct Case {
        std::string name, command;
        bool padded;
    };
    // Passing the output through cat makes it a real pipe for bsdtar, which therefore cannot seek
    // back to complete headers. The commands run inside src, so "../" puts the archives in the
    // temporary folder, where they are looked up by case name.
    const std::vector<Case> cases = {
        {"plain", "bsdtar --format zip -cf ../plain.zip " + files, false},
        {"piped", "bsdtar --format zip -cf - " + files + " | cat > ../piped.zip", true},
        {"dot", "bsdtar --format zip -cf ../dot.zip .", false},
        {"dot-piped", "bsdtar --format zip -cf - . | cat > ../dot-piped.zip", true},
        {"stored",
         "bsdtar --format zip --options zip:compression=store -cf - " + files + " | cat > ../stored.zip",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = shell(c.command, src);
        ASSERT_EQ(made.status, 0) << made.output;
        const std::string archive = dir / (c.name + ".zip");
        if (c.padded) { // written to a pipe: padded to whole blocks after the end record
            // 10240 bytes are 20 tar blocks of 512. The end record is then not the last thing in
            // the file, and the reader has to find it in front of the padding.
            EXPECT_EQ(ziptest::readFile(archive).size() % 10240, 0u);
        }
        expectExtractsLike(archive, src, dir / ("out-" + c.name));
        // Without its directory the local header scan must delimit every entry, or fail: never
        // succeed with a short file.
        expectExtractsLike(withoutDirectory(dir, archive), src, dir / ("scan-" + c.name));
    }
}

TEST(ZipInterop, InfoZipArchivesWrittenToAPipe) {
    TempDir dir;
    const std::string src = makeToolTree(dir);
    for (const char* level : {"-1", "-6", "-9"}) { // zip cannot store (-0) into a pipe
        SCOPED_TRACE(level);
        // The whole tree through a pipe: sizes in data descriptors.
        const std::string archive = dir / (std::string("piped") + level + ".zip");
        // The first "-" sends the archive to standard output and "." packs the current folder. The
        // target is put in single quotes for the shell, which works as long as the path has no
        // single quote in it.
        auto made = shell(std::string("zip -q -r ") + level + " - . | cat > '" + archive + "'", src);
        ASSERT_EQ(made.status, 0) << made.output;
        expectExtractsLike(archive, src, dir / (std::string("out") + level));

        // One file streamed from standard input, stored under the name "-".
        const std::string single = dir / (std::string("stdin") + level + ".zip");
        // Here the first "-" is the archive on standard output and the second is the input read
        // from standard input, so zip knows neither the name nor the size of the file beforehand.
        made = shell(std::string("cat sub/'Müsik é.wav' | zip -q ") + level + " - - | cat > '" + single + "'",
                     src);
        ASSERT_EQ(made.status, 0) << made.output;
        cZipArchive r;
        ASSERT_TRUE(r.OpenArchive(single)) << r.LastError();
        ASSERT_EQ(r.FileCount(), 1);
        ByteArray out;
        ASSERT_TRUE(r.Extract(&out, 0)) << r.LastError();
        EXPECT_EQ(out, ziptest::readFile(src + "/sub/Müsik é.wav"));
    }
}

// Reads a large archive in two ways: all entries into memory, compared one by one, then a single
// folder to disk by means of a mask.
TEST(ZipInterop, PythonZip64ArchiveOf70001EntriesWithALongComment) {
    TempDir dir;
    // The comment is 20 bytes times 450, so 9000 bytes lie between the end record's fixed part and
    // the end of the file. In the content, % and * bind equally and from left to right: the text
    // is formatted first and then repeated. Entry 8 is "entry 8 " twice, since 1 + 8 % 7 is 2.
    const auto made = ziptest::python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.comment = b'Backup of studio 2. ' * 450
    for i in range(70001):
        z.writestr('f%02d/%05d.txt' % (i % 50, i), b'entry %d ' % i * (1 + i % 7))
)",
                                      {dir / "many.zip"});
    ASSERT_EQ(made.status, 0) << made.output;
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(dir / "many.zip")) << r.LastError();
    ASSERT_EQ(r.FileCount(), 70001);
    std::string comment;
    for (int i = 0; i < 450; ++i)
        comment += "Backup of studio 2. ";
    EXPECT_EQ(r.Comment(), comment);
    // Builds the content by the same rule as the script, so the expected bytes of an entry follow
    // from its index alone.
    auto content = [](int i) {
        std::string want;
        for (int k = 0; k < 1 + i % 7; ++k)
            want += "entry " + std::to_string(i) + " ";
        return ByteArray(want.begin(), want.end());
    };
    // Every entry, each checked as it completes (in memory: the file system's cost is the benchmark's).
    struct Check : ziptest::QuietEvents {
        // The lambda's type has no name that could be written out, so decltype is used for both
        // the parameter and the member.
        explicit Check(decltype(content) want) : expected(want) {}
        decltype(content) expected;
        // The buffer Extract writes to, and also the one the handler compares. It must hold just
        // the bytes of entry i when ExtractComplete(i) comes; if entries piled up in it, the
        // comparison would fail from the second one on.
        ByteArray mem;
        int checked = 0;
        void ExtractComplete(std::int32_t i, const ZipIo&) override {
            if (mem == expected(i))
                ++checked;
        }
    } check(content);
    r.SetEvents(&check);
    ASSERT_TRUE(r.Extract(&check.mem)) << r.LastError();
    EXPECT_EQ(r.LastError(), "");
    // Only entries whose content matched are counted, so the full total means that each one was
    // reported and correct.
    EXPECT_EQ(check.checked, 70001);
    // One folder of them on disk.
    r.SetEvents(nullptr);
    const std::string out = dir / "out";
    ::mkdir(out.c_str(), 0777);
    ASSERT_TRUE(r.Extract(out, "f07/*.txt")) << r.LastError();
    const auto files = ziptest::listTree(out + "/f07", false, true);
    // Folder f07 holds the entries with i % 50 equal to 7, that is 7, 57 and so on up to 69957,
    // which makes 1400.
    ASSERT_EQ(files.size(), 1400u);
    for (const std::string& f : files) {
        // The last nine characters are five digits and ".txt". "00057.txt" gives "00057", which
        // stoi reads in base 10 as 57 in spite of the leading zeros.
        const int i = std::stoi(f.substr(f.size() - 9, 5));
        EXPECT_EQ(ziptest::readFile(f), content(i)) << f;
    }
}

TEST(ZipInterop, OurNonAsciiNamesExtractUnderTheirNamesWithOtherTools) {
    TempDir dir;
    // Accents, the euro sign and Japanese characters do not fit together in one classic
    // single-byte code page. The last name also puts accented letters in a folder name.
    const std::vector<std::string> names = {"Müsik é.wav", "Jingle €uro.wav", "日本.wav",
                                            "Ordner ä/Spot ß.wav"};
    cZipArchive w;
    // Length 2000 + i and seed i give each file its own content, so two files with their names
    // exchanged would be noticed. The names go in with backslashes, while the list keeps slashes
    // for building the paths to check.
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_TRUE(w.AddFile(ZipIo::copyOf(ziptest::textLike(2000 + i, static_cast<std::uint32_t>(i))),
                              sr::ReplaceText(names[i], "/", "\\")));
    const std::string archive = dir / "names.zip";
    ASSERT_TRUE(w.CompressArchive(archive)) << w.LastError();
    expectUnzipTestPasses(archive);
    struct Tool {
        std::string name;
        std::vector<std::string> argv; // the output folder is appended
    };
    // Each command line ends just where the output folder belongs: after -d, after -C, or as the
    // second script argument. Keep that in mind when adding options, as the folder is appended
    // last.
    const std::vector<Tool> tools = {
        {"unzip", {"/usr/bin/unzip", "-q", archive, "-d"}},
        {"bsdtar", {"/usr/bin/bsdtar", "-xf", archive, "-C"}},
        {"python",
         {"/usr/bin/python3", "-c",
          "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])", archive}},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.name);
        const std::string out = dir / t.name;
        ::mkdir(out.c_str(), 0777);
        auto argv = t.argv;
        argv.push_back(out);
        const auto r = ziptest::run(argv);
        ASSERT_EQ(r.status, 0) << r.output;
        std::vector<std::string> want;
        want.reserve(names.size());
        for (const std::string& n : names)
            want.push_back(out + "/" + n);
        // Compared as whole lists, so the order must agree and a file that is missing, extra or
        // wrongly named fails. Only files are expected, with their full paths; the folder "Ordner
        // ä" has no item of its own.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ziptest::listTree(out, true, true), want);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(ziptest::readFile(out + "/" + names[i]),
                      ziptest::textLike(2000 + i, static_cast<std::uint32_t>(i)));
    }
}

TEST(ZipInterop, WhatIsNoArchiveIsAnErrorAsOtherToolsSayIt) {
    TempDir dir;
    std::string signatures;
    // 17920 signatures of 4 bytes make 71680 bytes, more than the 65557 an end record with the
    // longest possible comment can take up. A backward search thus meets a candidate at every
    // fourth byte, with none of them a real end record.
    for (int i = 0; i < 70 * 1024 / 4; ++i)
        signatures += std::string("PK\x05\x06", 4);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"text.zip", "[Settings]\r\nVolume=80\r\n"},
        {"zeros.zip", std::string(70 * 1024, '\0')},
        {"signatures.zip", signatures},
        {"empty.zip", ""},
    };
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        ziptest::writeFile(dir / name, content);
        const auto py =
            ziptest::python("import sys, zipfile; print(zipfile.is_zipfile(sys.argv[1]))", {dir / name});
        // Python's verdict is the precondition for ours: if it accepted the file, the expectation
        // below would have no basis. The ASSERT sits in the test body, so it also ends the loop
        // for the remaining files.
        ASSERT_EQ(py.output, "False\n") << "Python's zipfile takes it for an archive";
        cZipArchive r;
        EXPECT_FALSE(r.OpenArchive(dir / name));
        EXPECT_EQ(r.LastError(), "Invalid archive. The file is not a ZIP archive");
        // A failed open must leave the object without entries, not just report the error.
        EXPECT_EQ(r.FileCount(), 0);
    }
}

// A stub in front of the archive and data after its end record, as self-extracting archives have them:
// Info-ZIP's "zip -A" adjusts the offsets for the stub, Python's zipfile appends to the stub, and a stub
// put in front of an archive as it was (offsets left relative to the archive) is read the way unzip
// and Python read it.
TEST(ZipInterop, ArchivesWithAStubInFrontAndDataAfterAreRead) {
    TempDir dir;
    const std::string src = dir / "src";
    ::mkdir(src.c_str(), 0777);
    const auto text = ziptest::textLike(30000, 7);
    const auto noise = ziptest::randomBytes(20000, 8);
    ziptest::writeFile(src + "/sr.ini", text);
    ziptest::writeFile(src + "/jingle.wav", noise);
    // The 43 bytes in front move the whole archive by that much: the first local header, at offset
    // 0 in the plain archive, is at 43 in the combined file.
    const std::string stub(43, '#');
    const std::string trailer(40, '~');
    auto appendTo = [](const std::string& path, const std::string& bytes) {
        // The stream closes when the lambda returns, which writes out its buffer. The tools
        // started afterwards depend on finding all the bytes in the file.
        std::ofstream f(path, std::ios::binary | std::ios::app);
        f << bytes;
    };
    auto concat = [&](const std::string& path, const std::string& archive) {
        const auto bytes = ziptest::readFile(archive);
        ziptest::writeFile(path, stub);
        appendTo(path, std::string(bytes.begin(), bytes.end()));
    };

    const std::string plain = dir / "plain.zip";
    ASSERT_EQ(ziptest::run({"/usr/bin/zip", "-q", plain, "sr.ini", "jingle.wav"}, src).status, 0);
    const std::string adjusted = dir / "adjusted.zip";
    concat(adjusted, plain);
    // Run before the trailer is added, so that zip sees only the stub and the archive. Afterwards
    // the first entry's recorded offset is 43, whereas in the unadjusted file it stays 0 and the
    // reader has to work out the shift itself.
    const auto fixed = ziptest::run({"/usr/bin/zip", "-q", "-A", adjusted});
    ASSERT_EQ(fixed.status, 0) << fixed.output;
    appendTo(adjusted, trailer);
    const std::string unadjusted = dir / "unadjusted.zip";
    concat(unadjusted, plain);
    appendTo(unadjusted, trailer);
    const std::string python = dir / "python.zip";
    ziptest::writeFile(python, stub);
    // Mode 'a' on a file that is not an archive starts a new one at its end, so the stub stays and
    // the offsets count from the start of the file.
    const auto made = ziptest::python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'a', zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2] + '/sr.ini', 'sr.ini')
    z.write(sys.argv[2] + '/jingle.wav', 'jingle.wav')
)",
                                      {python, src});
    ASSERT_EQ(made.status, 0) << made.output;
    appendTo(python, trailer);

    for (const std::string& archive : {adjusted, unadjusted, python}) {
        SCOPED_TRACE(archive);
        const auto py = ziptest::python(
            "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(sorted(z.namelist()), z.testzip())",
            {archive});
        // The names are sorted in the script, so the expected text does not depend on the order in
        // which the entries were stored.
        ASSERT_EQ(py.output, "['jingle.wav', 'sr.ini'] None\n") << "Python reads it otherwise";
        cZipArchive r;
        ASSERT_TRUE(r.OpenArchive(archive)) << r.LastError();
        ASSERT_EQ(r.FileCount(), 2);
        // The entries must come from the central directory. The scan of local headers might also
        // find both files, and the extraction checks below would then pass without the shifted
        // offsets having been handled.
        EXPECT_FALSE(r.FoundByScan());
        const std::string out = archive + ".out";
        ::mkdir(out.c_str(), 0777);
        ASSERT_TRUE(r.Extract(out)) << r.LastError();
        EXPECT_EQ(r.LastError(), "");
        EXPECT_EQ(ziptest::readFile(out + "/sr.ini"), text);
        EXPECT_EQ(ziptest::readFile(out + "/jingle.wav"), noise);
    }
}

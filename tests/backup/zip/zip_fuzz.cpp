// libFuzzer target for the archive reader: any bytes are opened as an archive, listed, and every entry
// is extracted to memory; raw inflate is fed the same bytes. Built with clang by its own target.
#include <cstddef>
#include <cstdint>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sr::zip;
    ByteArray archive(data, data + size);
    cZipArchive zip;
    if (zip.OpenArchive(&archive)) {
        for (std::int32_t i = 0; i < zip.FileCount() && i < 64; ++i) {
            (void)zip.FileInfo(i, -1);
            ByteArray out;
            zip.Extract(&out, i);
        }
    }
    Inflater inflater;
    std::vector<std::uint8_t> out;
    inflater.feed(data, size, out, 1 << 20);
    return 0;
}

/*
 * Unpacks a gzip body by letting libarchive pull compressed blocks from the input stream through a
 * callback, while a loop drains the decoded bytes into a memory stream. Setup steps that fail
 * return the default result, NotOpened; once the entry is open, errors become Failed. Input has
 * usually been read from by then, so its position has moved even when nothing was decoded.
 */
#include "online/http/http_gzip.h"

#include <archive.h>

#include <vector>

namespace sr::online {

namespace {

constexpr std::size_t kBlock = 65536;
constexpr std::int32_t kEngineError = static_cast<std::int32_t>(0x80040000u);

struct ReadContext {
    HttpStream* input;
    std::vector<std::uint8_t> buffer;
};

// Zero tells libarchive that the input has ended. The block handed out belongs to the context and
// is overwritten by the next call.
la_ssize_t readCallback(struct archive*, void* clientData, const void** block) {
    auto* ctx = static_cast<ReadContext*>(clientData);
    std::int64_t read = 0;
    if (ctx->input->Read(ctx->buffer.data(), static_cast<std::int64_t>(ctx->buffer.size()), read) != 0 ||
        read <= 0)
        return 0;
    *block = ctx->buffer.data();
    return static_cast<la_ssize_t>(read);
}

} // namespace

HttpGunzipResult HttpGunzip(HttpStream& input, std::int64_t maxOutput) {
    HttpGunzipResult result;
    ReadContext ctx{&input, std::vector<std::uint8_t>(kBlock)};
    struct archive* a = archive_read_new();
    if (!a)
        return result;
    // Frees the archive on every return path. It is declared after ctx, so it is destroyed first,
    // while the callback's context still exists.
    struct Free {
        struct archive* a;
        ~Free() { archive_read_free(a); }
    } freeAtEnd{a};
    if (archive_read_support_filter_gzip(a) != ARCHIVE_OK || archive_read_support_format_raw(a) != ARCHIVE_OK)
        return result;
    if (archive_read_open(a, &ctx, nullptr, readCallback, nullptr) != ARCHIVE_OK)
        return result;
    // The raw format takes any bytes: only a stream the gzip filter recognised is decoded.
    if (archive_filter_code(a, 0) != ARCHIVE_FILTER_GZIP)
        return result;
    struct archive_entry* entry = nullptr;
    if (archive_read_next_header(a, &entry) != ARCHIVE_OK)
        return result;
    // Drops whatever was decoded so far, so a Failed result never carries a partial body.
    auto fail = [&](std::int32_t number, const char* step, const QString& description) {
        result.kind = HttpGunzipResult::Failed;
        result.output.reset();
        result.number = number;
        result.step = QString::fromLatin1(step);
        result.description = description;
        return result;
    };
    std::vector<std::uint8_t> block(kBlock);
    std::int64_t total = 0;
    for (;;) {
        const la_ssize_t n = archive_read_data(a, block.data(), block.size());
        if (n < 0)
            return fail(kEngineError, "archive_read_data",
                        QStringLiteral("Decompression error (%1)").arg(static_cast<qint64>(n)));
        if (n == 0)
            break;
        total += n;
        // Checked before the write, so the output never exceeds the limit; exactly maxOutput bytes
        // still pass. With a limit of 100000, a second full block brings the total to 131072 and
        // fails.
        if (total > maxOutput)
            return fail(kEngineError, "archive_read_data",
                        QStringLiteral("The decoded body is larger than %1 bytes").arg(maxOutput));
        if (!result.output)
            result.output = std::make_shared<HttpMemoryStream>();
        if (const std::int32_t e = result.output->Write(block.data(), n); e != 0)
            return fail(e, "IStream_Write", QString());
    }
    result.kind = HttpGunzipResult::Decoded;
    // An empty body still gets a stream, so Decoded comes with an output here in every case.
    if (!result.output)
        result.output = std::make_shared<HttpMemoryStream>();
    return result;
}

} // namespace sr::online

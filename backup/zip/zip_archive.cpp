/*
 * Holds the archive object's common services: entry lookup, error and progress reporting, text
 * conversion and checksums. Errors and progress share one cancel flag, which is handed to the
 * event receiver, may be changed there and is stored back; the return value tells the caller
 * whether to stop. Text and CRC helpers hand their work to the code page functions and the shared
 * engine.
 */
#include "backup/zip/zip_archive.h"

#include "backup/zip/zip_crc32.h"
#include "backup/zip/zip_engine.h"
#include "backup/zip/zip_text.h"

namespace sr::zip {

cZipArchive::cZipArchive() {
    zipEngine(); // the shared engine and its CRC tables exist from the first object on
}

cZipArchive::~cZipArchive() = default;

std::string cZipArchive::ThunkBuildDate() const {
    return zipEngine().buildDate;
}

// Can only shorten the list: with five entries, 3 drops the last two, while 6 or -1 changes
// nothing. Count and vector are changed together because lookups index the vector up to the count.
void cZipArchive::SetFileCount(std::int32_t count) {
    if (count < 0 || count > m_fileCount)
        return;
    m_fileCount = count;
    m_entries.resize(static_cast<std::size_t>(count));
}

// Compares without regard to case and returns the first match. A missing name yields m_fileCount,
// one past the last index, which FileInfo rejects as out of range.
std::int32_t cZipArchive::findIndex(std::string_view fileName) const {
    const std::string wanted = lowerText(fileName);
    for (std::int32_t i = 0; i < m_fileCount; ++i)
        if (lowerText(m_entries[static_cast<std::size_t>(i)].FileName) == wanted)
            return i;
    return m_fileCount;
}

ZipInfo cZipArchive::FileInfo(std::string_view fileName, std::int32_t infoIdx) const {
    return FileInfo(findIndex(fileName), infoIdx);
}

// A negative infoIdx returns all ten fields as a list, 0 to 9 a single one; 3 gives Size. An index
// out of range returns an empty ZipInfo.
ZipInfo cZipArchive::FileInfo(std::int32_t fileIdx, std::int32_t infoIdx) const {
    ZipInfo info;
    if (fileIdx < 0 || fileIdx >= m_fileCount || infoIdx > 9)
        return info;
    const ZipEntry& e = m_entries[static_cast<std::size_t>(fileIdx)];
    // The position here is the infoIdx callers pass, so reordering changes what they get.
    const ZipValue fields[10] = {e.FileName, e.Attributes,   e.Crc32,  e.Size,   e.CompressedSize,
                                 e.Comment,  e.LastModified, e.Method, e.Offset, e.Flags};
    if (infoIdx < 0)
        info.list.assign(std::begin(fields), std::end(fields));
    else
        info.value = fields[infoIdx];
    return info;
}

// Two empty strings reset the error and the cancel flag. Otherwise the text is stored, and an
// error that cannot continue sets cancel; one that can leaves an earlier cancel standing.
bool cZipArchive::pvSetError(const std::string& source, const std::string& description, bool canContinue) {
    if (source.empty() && description.empty()) {
        m_lastError.clear();
        m_cancel = false;
        return false;
    }
    m_lastError = description;
    if (!canContinue)
        m_cancel = true;
    if (m_events) {
        // The receiver works on copies. Its changes to description and cancel are taken back, so
        // it can even lift a cancel; a changed source is dropped.
        std::string src = source;
        std::string desc = m_lastError;
        bool cancel = m_cancel;
        m_events->Error(m_currentIndex, src, desc, cancel);
        m_lastError = desc;
        m_cancel = cancel;
    }
    return m_cancel;
}

bool cZipArchive::reportFailure(const std::string& site, const std::string& stepSource,
                                const std::string& description, bool canContinue) {
    // Site "Extract" with no step source gives "cZipArchive::Extract", a line break, then
    // "cZipArchive".
    return pvSetError("cZipArchive::" + site + "\r\n" + (stepSource.empty() ? "cZipArchive" : stepSource),
                      description, canContinue);
}

bool cZipArchive::raiseProgress(std::int64_t current, std::int64_t total) {
    if (m_events) {
        bool cancel = m_cancel;
        m_events->Progress(m_currentIndex, current, total, cancel);
        m_cancel = cancel;
    }
    return m_cancel;
}

std::string cZipArchive::textToBytes(std::string_view text, std::int32_t codePage) const {
    if (text.empty())
        return {};
    return toCodePage(text, codePage);
}

std::string cZipArchive::bytesToText(std::string_view bytes, std::int32_t codePage) const {
    if (bytes.empty())
        return {};
    return fromCodePage(bytes, codePage);
}

std::int32_t cZipArchive::entryCodePage(const ZipEntry& e) const {
    // Bit 11 (2048) of the entry's flags marks UTF-8 names in the zip format; without it the
    // archive's own code page applies.
    return (e.Flags & 2048) ? kCpUtf8 : m_codePage;
}

std::uint32_t cZipArchive::CalcCrc32Array(const std::vector<std::uint8_t>& baData) const {
    if (baData.empty())
        return 0;
    return crc32Of(baData.data(), baData.size());
}

// lCrc32 is both input and output, so a caller can carry it from block to block; a null pointer or
// zero size leaves it unchanged.
void cZipArchive::CalcCrc32Ptr(const void* lPtr, std::size_t lSize, std::uint32_t& lCrc32) const {
    if (!lPtr || !lSize)
        return;
    Crc32Update(zipEngine(), static_cast<const std::uint8_t*>(lPtr), lSize, lCrc32);
}

std::vector<std::uint8_t> cZipArchive::ToUtf8Array(const std::string& sText) const {
    const std::string bytes = textToBytes(sText, kCpUtf8);
    return {bytes.begin(), bytes.end()};
}

std::string cZipArchive::FromUtf8Array(const std::vector<std::uint8_t>& baText) const {
    return bytesToText(std::string_view(reinterpret_cast<const char*>(baText.data()), baText.size()),
                       kCpUtf8);
}

} // namespace sr::zip

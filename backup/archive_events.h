#pragma once
// What a backup or a restore hears of the archive: its progress, each run's own (Progress); every other
// event leaves the archive's course as it is. UI thread only.
#include "backup/zip/zip_archive.h"

namespace sr::backup {

class ProgressEvents : public zip::ZipEvents {
public:
    void Error(std::int32_t, std::string&, std::string&, bool&) final {}
    void BeforeCompress(std::int32_t, std::int32_t&, bool&, bool&) final {}
    bool HandlesBeforeCompress() const final { return false; }
    void BeforeExtract(std::int32_t, zip::ZipIo&, bool&, bool&) final {}
    void ExtractComplete(std::int32_t, const zip::ZipIo&) final {}
};

} // namespace sr::backup

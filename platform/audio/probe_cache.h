// The container format that probing found for a file, remembered by the file's identity (device, inode,
// size, modification and change times). Opening the same file again (a palette reopened, a button loaded
// twice) then skips probing it against every format FFmpeg knows, which is most of what opening an MP3
// costs.
// Thread contract: any thread (it takes a lock of its own).
#pragma once

#include <sys/stat.h>

struct AVInputFormat;

namespace sr::audioplat::probe_cache {

// The format found for this very file, or null.
const AVInputFormat* find(const struct stat& file);
// Remembers the format found for the file; null forgets it.
void keep(const struct stat& file, const AVInputFormat* format);

} // namespace sr::audioplat::probe_cache

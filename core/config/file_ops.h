#pragma once
// The file operations of start-up's data-file rules. Every write replaces its target through a
// temporary file beside it (flushed, then renamed over the target). Failures raise VbError
// (53 file not found, 70 permission denied, 75 other access errors).
#include <string>

namespace sr::config {

bool fileExists(const std::string& path);
long long fileLength(const std::string& path); // -1 when missing
long long fileTimeNs(const std::string& path); // modification time, 0 when missing

void writeWholeFile(const std::string& path, const std::string& bytes);
std::string readWholeFile(const std::string& path);
void copyFile(const std::string& from, const std::string& to);
void moveFile(const std::string& from, const std::string& to);
void deleteFile(const std::string& path);
// Creates an empty file (0 bytes) when none exists; an existing one is left as it is.
void createEmptyIfMissing(const std::string& path);

} // namespace sr::config

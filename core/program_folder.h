#pragma once
// The program folder: the folder of the executable (a portable install keeps its data beside the
// program), without a trailing separator. Start-up may set another (tests pass their own).
//
// Thread contract: set on the user-interface thread before other threads start; read from any thread.
#include <string>

namespace sr {

const std::string& programFolder();
void SetProgramFolder(std::string folder);

// The program folder joined with `name` by "/".
std::string InProgramFolder(const std::string& name);

} // namespace sr

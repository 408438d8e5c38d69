#pragma once
// The subsystems' state objects (the slot table, the engine's shared values, the MIDI fault log ...):
// built once by the assembly and installed into each subsystem.
#include <string>
#include <utility>
#include <vector>

namespace sr::app {

void InstallProgramState();
// Each state object by name, and whether the subsystem has it installed (the assembly's check).
std::vector<std::pair<std::string, bool>> ProgramStateInstalled();

} // namespace sr::app

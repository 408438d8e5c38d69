#pragma once
// `RemJing` takes one button out of a palette's section of palette.ini and leaves every other button
// of the section as it was, with the same numbers. It works on the file alone, never on the slots.
//
// The section is read first: a key that should be a number and is not ends the call before anything
// is changed (reported, "RemJing (palette/palette_remove.cpp)"). Keys the program does not know are kept;
// when the last button goes, the section keeps the empty-palette marker, so the palette stays in the palette
// list.
//
// Thread contract: user-interface thread only; pumps no events.
#include <cstdint>
#include <string>

namespace sr::config {
struct RunState;
}

namespace sr::palette {

// An empty section name or a negative button changes nothing.
void RemJing(const config::RunState& run, const std::string& section, std::int16_t button);

} // namespace sr::palette

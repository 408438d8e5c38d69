#pragma once
// Cut, copy and paste of a whole jingle between buttons, palettes and the hot jingles. A cut or copy
// keeps the source's settings (the clip); a paste writes them onto the target and opens the file there.
// A pasted cut empties its source at once on the open palette, else at the next save of the palette it
// came from (the pending removal pairs of the palette links). UI thread only.
#include <cstdint>
#include <string>

namespace sr::editing {

// mode "cut", "copy" or "paste"; anything else does nothing.
void clMove(int slot, const std::string& mode);

// The selection-box state of the clip's source, restored on the target by a paste.
std::uint8_t& ClipSelected();
// Forgets the clip (tests and a new start).
void ResetClip();

} // namespace sr::editing

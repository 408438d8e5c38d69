#pragma once
// Cut, copy and paste of a whole jingle between buttons, palettes and the hot jingles. A cut or copy
// keeps the source's settings (the clip); a paste writes them onto the target and opens the file there.
// A pasted cut empties its source at once on the open palette, else at the next save of the palette it
// came from (the pending removal pairs of the palette links). UI thread only.
#include <cstdint>
#include <string>

namespace sr::editing {

// The source's settings a cut or copy carries.
struct Carried {
    double Volm = 100;
    std::uint8_t AutoDuck = 0, NoAutomix = 0, NoTrigDuck = 0, Loop = 0, Seq = 0, LogFade = 0, LoopFadeOut = 0,
                 PlayMod = 0, LoadError = 0;
    bool FileMissing = false, DecodeFailed = false;
    double LoopIn = 0, LoopOut = 0, LoopLength = 0;
    std::int32_t FadeOut = 0, FadeAttr = 0;
    std::string BTNCol, FXV;
    double CueStart = 0, StopPos = 0;
};

struct EditContext;

// What a cut or copy took: the source's place, caption and settings. app/ builds the program's one.
struct Clip {
    std::string mode, palette, caption, ref;
    Carried jingle;
};

// mode "cut" or "copy" takes `slot` into `clip`, "paste" writes `clip` onto it; anything else does
// nothing.
void clMove(const EditContext& ed, Clip& clip, int slot, const std::string& mode);

} // namespace sr::editing

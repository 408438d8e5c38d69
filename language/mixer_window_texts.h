#pragma once
// The audio-devices window's block of the language table: frame, label, check box and option captions,
// the sample-rate frame with the rate in use, and the auto-duck mode list with its selection.
//
// Thread contract: user-interface thread only.
#include "language/text_targets.h"

namespace sr::language {

void FillMixerWindowTexts(TextTargets& t);

} // namespace sr::language

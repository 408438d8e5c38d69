#pragma once
// The effects editor's block of the language table: its title, tab captions and control captions, each
// written only when the language file has a text for it.
//
// Thread contract: user-interface thread only.
#include "language/text_targets.h"

namespace sr::language {

void FillFXWindowTexts(TextTargets& t);

} // namespace sr::language

#pragma once
// The language blocks of the colour picker, the rename window, the jingle search window (with its
// on-screen keyboard) and the file-choice window of a relocation. Each window's load step runs its block
// through LnStrings, and a language change runs them all.
//
// Thread contract: user-interface thread only.
#include <string_view>

#include "language/text_targets.h"

namespace sr::language {

// The on-screen keyboard's letters when the language has none (the last key of the second row is blank).
inline constexpr std::string_view kBuiltinKeyboardRows[3] = {"Q,W,E,R,T,Y,U,I,O,P", "A,S,D,F,G,H,J,K,L,",
                                                             "Z,X,C,V,B,N,M"};

// The colour picker's cells as a screen reader names them when the language has no names, in cell order.
inline constexpr std::string_view kBuiltinColourNames =
    "Magenta,Pink,Lavender,Periwinkle,Blue,Sky blue,Cyan,Teal,Sea green,Lime,Green,Yellow,Gold,Orange,"
    "Dark orange,Red,Salmon,Pale lavender,Light blue,Light cyan,Mint,Light yellow,Peach,White";

void FillColourPickerTexts(TextTargets& t);
void FillRenameWindowTexts(TextTargets& t);
// Without a first keyboard row in the language nothing of the window changes; otherwise every letter key
// is relabelled (a row shorter than the keyboard keeps the built-in letters for its missing keys).
void FillSearchWindowTexts(TextTargets& t);
void FillSelectFileTexts(TextTargets& t);

} // namespace sr::language

#pragma once
// The message boxes' buttons (OK, Cancel, Yes, No ...) in the interface language.
namespace sr::language {

// Installs the captions into the message box: each box shown reads them from the current section.
void InstallMessageBoxTexts();

} // namespace sr::language

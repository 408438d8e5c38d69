#pragma once
// Hands LnStrings to start-up, which fills the first windows' texts through its hook. UI thread only.
namespace sr::language {

void InstallLanguageTable();

} // namespace sr::language

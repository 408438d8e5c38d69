#pragma once
// The settings' defaults and derived values in memory. Start-up applies the defaults before the load
// begins, so that a load that stops at a bad key still leaves every later setting usable.
#include <cstdint>
#include <functional>

#include "core/config/key_table.h"
#include "core/config/load_hooks.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"

namespace sr::config {

// The program's version as its digits without separators (5.2.1 gives "521").
std::string versionDigits();

// Every setting that has a default takes it (bounded); during a settings reset the grid size, the
// devices and the values without a default keep what they hold. Then the derived values follow.
void applyDefaults(Settings& s, const RunState& run, bool resetting, LoadHooks& hooks);

// Stores the text converted to the key's kind in its settings value; throws VbError on a conversion
// error. Raw texts are kept as text.
void storeKeyText(Settings& s, const KeyDef& key, const std::string& text);

// Brings the key's value into its bounds (in memory only).
void clampKey(Settings& s, const KeyDef& key);

// The values derived from the settings, each as the load computes it.
void deriveGrid(Settings& s);         // HotJinglesGap, MaxJID, TotalJButtons
void deriveFade(Settings& s);         // FadeAttrib
void deriveEQBands(Settings& s);      // EQBandFreqs
void deriveMIDIFixedHex(Settings& s); // MIDIOutFixedChanHex, MIDIOutFixedVelHex
// amColorInv and the tool colours shaded by `shade` (a colour and the shade offset).
void deriveToolColours(Settings& s, const std::function<int32_t(int32_t, int16_t)>& shade);
void deriveDurationEncap(Settings& s, const std::string& encap);

} // namespace sr::config

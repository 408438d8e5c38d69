/*
 * Fills a Settings with its starting values and computes those that follow from others.
 * applyDefaults stores and clamps the default texts of the key table, sets by hand what the table
 * does not supply, and then runs the derive functions, which read the fields stored before them.
 * Derived fields do not follow later changes: after a source field changes, the matching derive
 * function must run again.
 */
#include "core/config/settings_defaults.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "core/config/load_hooks.h"
#include "core/config/number_text.h"
#include "core/config/run_state.h"
#include "core/version.h"

namespace sr::config {
namespace {

bool isDeviceKey(const char* name) {
    static const char* const kDevice[] = {"SavDevBy",   "Device",        "DeviceAux",   "DeviceIn",
                                          "DeviceName", "DeviceAuxName", "DeviceInName"};
    return std::any_of(std::begin(kDevice), std::end(kDevice),
                       [&](const char* d) { return std::strcmp(d, name) == 0; });
}

// The digit count is a minimum width, so a longer number is not cut.
std::string upperHex(int value, int digits) {
    return QString::number(value, 16).toUpper().rightJustified(digits, '0').toStdString();
}

} // namespace

std::string versionDigits() {
    return std::to_string(kVersionMajor) + std::to_string(kVersionMinor) + std::to_string(kVersionRevision);
}

// The conversion runs before the assignment, so a text that makes it throw leaves the field as it
// was.
void storeKeyText(Settings& s, const KeyDef& key, const std::string& text) {
    if (!key.field)
        return;
    FieldRef ref = key.field(s);
    std::visit(
        [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::string>)
                *p = text;
            else if constexpr (std::is_same_v<T, SettingVariant>)
                *p = SettingVariant::fromText(text);
            else
                *p = static_cast<T>(convertToKind(text, key.kind));
        },
        ref);
}

void clampKey(Settings& s, const KeyDef& key) {
    if (!key.hasBounds || !key.field)
        return;
    std::visit(
        [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // text keys have no bounds
            } else if constexpr (std::is_same_v<T, SettingVariant>) {
                // A value within bounds stays as the text that was read; one outside becomes a
                // number. For CoefVolLive, "3" stays text, "12" becomes 8, and text that is no
                // number counts as 0 and becomes 1.
                const double n = p->toNumber();
                if (n < key.lo)
                    *p = SettingVariant::fromNumber(key.lo);
                else if (n > key.hi)
                    *p = SettingVariant::fromNumber(key.hi);
            } else {
                if (static_cast<double>(*p) < key.lo)
                    *p = static_cast<T>(key.lo);
                else if (static_cast<double>(*p) > key.hi)
                    *p = static_cast<T>(key.hi);
            }
        },
        key.field(s));
}

// With 6 rows, 5 columns and 2 hot rows, MaxJID is 29 and TotalJButtons is 2 * 5 + 29 + 1 = 40.
// The table's upper bounds, 8, 12 and 2, give 95 and 120, which fit a byte; wider bounds must keep
// the total within 255.
void deriveGrid(Settings& s) {
    s.HotJinglesGap = s.JoinedJButtons != 0 ? 60 : 0;
    s.MaxJID = static_cast<uint8_t>(s.JinglesRows * s.JinglesCols - 1);
    s.TotalJButtons = static_cast<uint8_t>(s.HotJinglesRows * s.JinglesCols + s.MaxJID + 1);
}

void deriveFade(Settings& s) {
    // Only the exact value 1 selects the larger constant; 2 counts like 0.
    s.FadeAttrib = s.LogFadeOut == 1 ? 0x1000002 : 2;
}

void deriveEQBands(Settings& s) {
    // Cleared first so that a repeated call does not append to the old list. Empty parts are kept:
    // "60,,150" gives three entries, the middle one empty.
    s.EQBandFreqs.clear();
    for (const QString& part : QString::fromStdString(s.EQBands).split(','))
        s.EQBandFreqs.push_back(part.toStdString());
}

void deriveMIDIFixedHex(Settings& s) {
    // Channels are stored from 1 but written from 0, so 1 to 16 fit one digit, "0" to "F".
    // Velocity takes two digits: 5 gives "05" and 127 gives "7F".
    s.MIDIOutFixedChanHex = upperHex(s.MIDIOutFixedChan - 1, 1);
    s.MIDIOutFixedVelHex = upperHex(s.MIDIOutFixedVel, 2);
}

void deriveToolColours(Settings& s, const std::function<int32_t(int32_t, int16_t)>& shadeBy) {
    // The mask drops the top byte that the inversion sets: 0xFFFF00 becomes 0x0000FF. This must
    // come before the shading, which also shades the inverse.
    s.amColorInv = ~s.amColor & 0xFFFFFF;
    auto shade = [&](int32_t c) { return shadeBy(c, s.ShadeOffsetVal); };
    s.assColorShaded = shade(s.assColor);
    s.lpColorShaded = shade(s.lpColor);
    s.sqColorShaded = shade(s.sqColor);
    s.fxColorShaded = shade(s.fxColor);
    s.coColorShaded = shade(s.coColor);
    s.arColorShaded = shade(s.arColor);
    s.tcColorShaded = shade(s.tcColor);
    s.psColorShaded = shade(s.psColor);
    s.nsColorShaded = shade(s.nsColor);
    s.taColorShaded = shade(s.taColor);
    s.amColorShaded = shade(s.amColor);
    s.amColorInvShaded = shade(s.amColorInv);
    s.spColorShaded = shade(s.spColor);
    s.toColorShaded = shade(s.toColor);
    s.moColorShaded = shade(s.moColor);
}

// Splits at the first "duration": "(duration)" gives "(" and ")", and the bare word gives two
// empty texts. Without the word, the whole text is ignored.
void deriveDurationEncap(Settings& s, const std::string& encap) {
    const auto at = encap.find("duration");
    if (at == std::string::npos) {
        s.DurationPrefix.clear();
        s.DurationSuffix.clear();
    } else {
        s.DurationPrefix = encap.substr(0, at);
        s.DurationSuffix = encap.substr(at + std::strlen("duration"));
    }
}

void applyDefaults(Settings& s, const RunState& run, bool resetting, LoadHooks& hooks) {
    for (const KeyDef& key : settingsKeys()) {
        if (!key.field || !key.defaultText)
            continue;
        const std::string name = key.name;
        // A reset keeps the device choice and the grid size already in the settings; deriveGrid
        // then works from those kept values.
        if (resetting && (isDeviceKey(key.name) || name == "JinglesRows" || name == "JinglesCols"))
            continue;
        std::string text = key.defaultText;
        if (name == "JLabelSeparator")
            text.clear(); // "[]" in the file is the empty separator
        if (name == "JLabelFont")
            text = run.DefaultLabelFont;
        storeKeyText(s, key, text);
        clampKey(s, key);
    }
    s.SampleDir = inProgramFolder(run, "Audio_Sample");
    s.LastcmDlgDir = s.SampleDir;
    s.IgnoredUpdate = versionDigits();
    s.PRAfterDate = hooks.today();
    s.Language = "English";
    s.DeviceSingle = s.DeviceSingleActive = 0;
    s.MixerFreq = s.MixerFreqActive = 44100;
    // Copied after the loop, since StreamPoint has its default only from there on.
    s.StreamChoice = s.StreamPoint;
    s.LevelFlags = 0;
    s.Monitor = 0;
    s.ErrorLog = SettingVariant::fromText("0");
    s.SupportUsername.clear();
    s.SupportPassword.clear();
    deriveGrid(s);
    deriveFade(s);
    deriveEQBands(s);
    deriveMIDIFixedHex(s);
    deriveToolColours(s,
                      [&hooks](int32_t colour, int16_t offset) { return hooks.shadeColor(colour, offset); });
    deriveDurationEncap(s, s.JDispDurationEncap);
}

} // namespace sr::config

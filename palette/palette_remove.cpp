/*
 * Takes a button out by rewriting its section. RemJing collects the other buttons that have a
 * path, and the keys that belong to no button, then deletes the section and writes the collected
 * keys back within one ProfileBatch. readButton converts numeric values as it reads them, and
 * since all reading comes before the deletion, a bad value throws while the section is still
 * whole.
 */
#include "palette/palette_remove.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/error_trap.h"
#include "core/text_utils.h"
#include "core/vb_convert.h"
#include "palette/palette_keys.h"
#include "platform/ini/profile.h"

namespace sr::palette {
namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// One carried button's keys as they are written back, in the save's order. A key that must be a number
// and is not raises, before anything is written.
Keys readButton(cImpulse& ini, const std::string& section, int n, const std::string& path) {
    // The caller has already read the path, so it is placed first here and its stem is skipped in
    // the loop.
    Keys keys{{ButtonKey("Path_", n), path}};
    auto read = [&](const char* stem) { return ini.ReadValue(ButtonKey(stem, n), 0, section, ""); };
    auto keep = [&](const char* stem, const std::string& value) {
        keys.emplace_back(ButtonKey(stem, n), value);
    };
    for (const char* stem : kButtonKeyStems) {
        const std::string_view s(stem);
        if (s == "Path_")
            continue;
        const std::string t = read(stem);
        // A missing key and an empty one look the same here, and neither is written back.
        if (t.empty())
            continue;
        if (s == "Volm_") {
            // The conversion is both check and filter: "100" is the default and is dropped, "85"
            // is kept as written, and a text that is no number throws.
            if (CDbl(t) != 100)
                keep(stem, t);
        } else if (s == "AutoDuck_" || s == "NoAutomix_" || s == "NoTrigDuck_" || s == "FXV_") {
            keep(stem, t);
        } else if (s == "Loop_" || s == "Seq_") {
            // Any number but zero is written back as "1", so "-1" becomes "1".
            if (CDbl(t) != 0)
                keep(stem, "1");
        } else if (s == "LoopIn_" || s == "LoopOut_") {
            const double v = CDbl(t);
            // Written back from the number, so the text may change its form while the value stays.
            if (v != 0)
                keep(stem, CStr(v));
        } else if (s == "FadeOut_") {
            const std::int32_t v = CLng(t);
            if (v != 0)
                keep(stem, CStr(std::int64_t(v)));
        } else if (s == "LogFadeOut_" || s == "LoopFadeOut_" || s == "PlayMod_") {
            const std::uint8_t v = CByte(t);
            if (v != 0)
                keep(stem, CStr(v));
        } else if (s == "BTNCol_") {
            if (t != "vbButtonFace")
                keep(stem, t);
        } else if (s == "CueStart_" || s == "StopPos_") {
            // The number serves only for the test; the text itself is kept, so no digits are lost
            // in a conversion.
            if (CDbl(t) != 0)
                keep(stem, t);
        }
    }
    return keys;
}

} // namespace

void RemJing(const config::RunState& run, const std::string& section, std::int16_t button) {
    Trap("RemJing (palette/palette_remove.cpp)", [&] {
        if (section.empty() || button < 0)
            return;
        const std::string& file = run.PaletteIniPath;
        ini::ProfileBatch batch(file); // one rewrite (none when nested in a palette save)
        cImpulse ini(file);

        // Noted before the deletion. Without it, a call for a palette the file does not hold would
        // create its section by writing the marker.
        bool existed = false;
        for (const auto& name : ini::GetPrivateProfileSectionNames(file))
            if (EqualsNoCase(name, section))
                existed = true;

        std::vector<Keys> carried;
        for (int n = 0; n < kPaletteButtons; ++n) {
            if (n == button)
                continue;
            const std::string path = ini.ReadValue(ButtonKey("Path_", n), 0, section, "");
            if (path.empty())
                continue;
            carried.push_back(readButton(ini, section, n, path));
        }
        // Keys of no button (other versions' keys, notes) stay; the marker is written anew below.
        Keys others;
        for (const std::string& entry : ini::GetPrivateProfileSection(section, file)) {
            const auto eq = entry.find('=');
            // An entry without "=" or without a name before it is no key and is not carried over.
            if (eq == std::string::npos || eq == 0)
                continue;
            const std::string key = entry.substr(0, eq);
            // This also drops the keys of the button being removed: with button 7, "Path_7" is
            // skipped here and was left out of `carried` above, so nothing writes it back.
            if (ParseButtonKey(key) || EqualsNoCase(key, kEmptyPaletteKey))
                continue;
            others.emplace_back(key, ini.ReadValue(key, 0, section, ""));
        }

        // The reads must stay above this line, because the collected keys are now the only source
        // for the rewrite.
        ini.DeleteSection(section);
        for (const Keys& keys : carried)
            for (const auto& [key, value] : keys)
                ini.WriteValue(key, 0, section, "", value);
        for (const auto& [key, value] : others)
            ini.WriteValue(key, 0, section, "", value);
        // Foreign keys do not count as buttons, so the marker is written even when `others` holds
        // some.
        if (existed && carried.empty())
            ini.WriteValue(kEmptyPaletteKey, 0, section, "", kEmptyPaletteValue);
        // Commit returns its failure as a value; the throw below passes it to the trap like other
        // errors, with a refused access kept apart from the rest.
        const ini::ProfileResult r = batch.Commit();
        if (!r.ok())
            throw VbError(r.errnoValue == EACCES ? err::kPermissionDenied : err::kPathFileAccess, r.message);
    });
}

} // namespace sr::palette

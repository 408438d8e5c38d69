/*
 * Fills the device lists of the view and turns the remembered choice into device numbers.
 * ListOutDev gathers the output names, lets ChooseOutputDevices decide without touching view or
 * settings, then stores the result in the graph and selects the entries; it opens nothing, so
 * bassini has to follow for a new choice to be heard. ListInDev does the same for recording
 * devices but keeps its choice in the settings' DeviceIn. Output numbers are list position plus
 * one, while recording numbers equal the list position.
 */
#include "audio/device_lists.h"

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "core/cimpulse.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/text_utils.h"
#include "platform/audio/bass_api.h"

namespace sr::audio {

namespace {

// The first match wins, so of two devices with the same name the earlier one is chosen.
int indexOf(const std::vector<std::string>& list, const std::string& text) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text)
            return int(i);
    return -1;
}

} // namespace

OutputChoice ChooseOutputDevices(const std::vector<std::string>& devices, const std::string& noDeviceText,
                                 const RememberedOutputs& r) {
    OutputChoice c;
    std::vector<std::string> aux = devices;
    aux.push_back(noDeviceText);
    const int deviceCount = int(devices.size());
    const int auxLast = int(aux.size()) - 1;
    // With three devices the main list counts 3 and the auxiliary list 4, its no-device entry at
    // index 3 (auxLast).
    c.DevListCount = {std::int16_t(deviceCount), std::int16_t(aux.size())};
    c.DeviceName = r.DeviceName;
    if (!r.byName) {
        // With three devices, a remembered 5 or 0 becomes device 1. Without devices the number is
        // still 1, but nothing is selected.
        c.OutDevice[0] = r.Device > deviceCount || r.Device < 1 ? 1 : r.Device;
        // A position past the devices (the no-device entry included) turns the auxiliary output off.
        c.OutDevice[1] = r.DeviceAux > deviceCount || r.DeviceAux < 0 ? 0 : r.DeviceAux;
        c.mainSelect = deviceCount > 0 ? c.OutDevice[0] - 1 : -1;
        c.auxSelect = c.OutDevice[1] == 0 ? auxLast : c.OutDevice[1] - 1;
        return c;
    }
    if (r.DeviceName.empty()) {
        c.mainSelect = deviceCount > 0 ? 0 : -1;
        c.OutDevice[0] = 1;
        // With no name remembered, the first device's name is adopted, and ListOutDev writes it to
        // the settings.
        c.DeviceName = deviceCount > 0 ? devices[0] : std::string();
    } else {
        const int k = indexOf(devices, r.DeviceName);
        // A remembered device that is gone plays on the first device; its name stays remembered.
        c.mainSelect = k >= 0 ? k : (deviceCount > 0 ? 0 : -1);
        c.OutDevice[0] = std::int16_t(k >= 0 ? k + 1 : 1);
    }
    if (r.DeviceAuxName.empty()) {
        c.auxSelect = auxLast;
        c.OutDevice[1] = 0;
    } else {
        // The search includes the no-device entry, whose text may be the remembered name. That
        // entry and an unknown name both turn the output off, but the unknown name selects nothing
        // (-1). Unlike the main output, the auxiliary one never falls back to another device.
        const int k = indexOf(aux, r.DeviceAuxName);
        c.auxSelect = k;
        c.OutDevice[1] = std::int16_t(k < 0 || k == auxLast ? 0 : k + 1);
    }
    return c;
}

void ListOutDev(EngineShared& engine, config::Settings& s) {
    Trap("ListOutDev (audio/device_lists.cpp)", [&] {
        auto& lists = Installed(engine.views.deviceLists);
        lists.Clear(DeviceListView::MainOut);
        lists.Clear(DeviceListView::AuxOut);
        std::vector<std::string> devices;
        BASS_DEVICEINFO info{};
        // Starts at 1 because device 0 is the silent one, and ends at the first number BASS does
        // not know.
        for (DWORD n = 1; BASS_GetDeviceInfo(n, &info); ++n) {
            // A device without a name still gets an entry; skipping it would shift the later
            // positions away from their device numbers.
            devices.emplace_back(info.name ? info.name : "");
            lists.Add(DeviceListView::MainOut, devices.back());
            lists.Add(DeviceListView::AuxOut, devices.back());
        }
        lists.AddNoDevice(DeviceListView::AuxOut);
        // A name remembered for the auxiliary output is matched against the entry as the list shows it.
        const std::string noDevice =
            lists.Text(DeviceListView::AuxOut, lists.Count(DeviceListView::AuxOut) - 1);
        RememberedOutputs r;
        r.byName = s.SavDevBy == "Name";
        r.Device = s.Device;
        r.DeviceAux = s.DeviceAux;
        r.DeviceName = s.DeviceName;
        r.DeviceAuxName = s.DeviceAuxName;
        const OutputChoice c = ChooseOutputDevices(devices, noDevice, r);
        lists.SetRememberByName(r.byName);
        auto& g = engine.graph;
        g.OutDevice = c.OutDevice;
        g.DevListCount = c.DevListCount;
        // Changes the setting only when choosing by name with none remembered; otherwise the old
        // name comes back, even if its device is gone.
        s.DeviceName = c.DeviceName;
        lists.Select(DeviceListView::MainOut, c.mainSelect);
        lists.Select(DeviceListView::AuxOut, c.auxSelect);
    });
}

void ListInDev(EngineShared& engine, config::Settings& s, cImpulse& srIni) {
    Trap("ListInDev (audio/device_lists.cpp)", [&] {
        auto& lists = Installed(engine.views.deviceLists);
        lists.Clear(DeviceListView::Input);
        auto& names = engine.graph.InDevNames;
        // Back to the single empty element that marks a fresh list, also with a single output,
        // where no devices are added.
        names.assign(1, std::string());
        if (s.DeviceSingleActive == 0) {
            BASS_DEVICEINFO info{};
            for (DWORD n = 0; BASS_RecordGetDeviceInfo(n, &info); ++n) {
                const std::string name = info.name ? info.name : "";
                lists.Add(DeviceListView::Input, name);
                AddToArray(name, names, true);
            }
            const int count = lists.Count(DeviceListView::Input);
            if (count > 0) {
                if (s.SavDevBy != "Name") {
                    // With two devices, positions 0 and 1 are valid, so a remembered 2 falls back
                    // to 0.
                    if (s.DeviceIn > count - 1)
                        s.DeviceIn = 0;
                    lists.Select(DeviceListView::Input, s.DeviceIn);
                } else {
                    const std::string remembered = srIni.ReadValue("DeviceInName", 0, "Settings", "");
                    if (!remembered.empty()) {
                        s.DeviceInName = remembered;
                        int k = -1;
                        for (int i = 0; i < count && k < 0; ++i)
                            if (lists.Text(DeviceListView::Input, i) == remembered)
                                k = i;
                        // A name that is gone gives -1: the check below then selects nothing, and
                        // OpenMic opens the default device.
                        s.DeviceIn = std::int16_t(k);
                    } else {
                        s.DeviceInName.clear();
                    }
                    if (s.DeviceIn >= 0 && s.DeviceIn < count)
                        lists.Select(DeviceListView::Input, s.DeviceIn);
                }
            }
        }
        // Comes last, in both output modes, so that InDevNames is already rebuilt when the main
        // window refreshes its list.
        Installed(engine.links).ListPlayStreams();
    });
}

} // namespace sr::audio

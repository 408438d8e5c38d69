#include "audio/engine_links.h"

#include <QTime>

#include "core/config/settings_values.h"
#include "core/installed.h"
#include "core/state_owner.h"
#include "core/vb_convert.h"

namespace sr::audio {
namespace {

StateOwner<EngineShared>& owner() {
    static StateOwner<EngineShared> o;
    return o;
}
InstalledViews& views() {
    return owner().get().views;
}

} // namespace

EngineLinks& engineLinks() {
    return Installed(owner().get().links);
}

void InstallEngineShared(EngineShared* shared) {
    owner().install(shared);
}
EngineShared* InstalledEngineShared() {
    return owner().installed();
}
EngineState& engineState() {
    return owner().get().state;
}

void InstallButtons(SlotButtonView* view) {
    views().buttons = view;
}
void InstallMeters(MeterView* left, MeterView* right) {
    auto& v = views();
    v.vuL = left;
    v.vuR = right;
}
void InstallDeviceLists(DeviceListView* view) {
    views().deviceLists = view;
}
const InstalledViews& engineViews() {
    return views();
}
std::array<JingleSlot, kSlotCount>& Jingles() {
    return owner().get().slotTable.jingles;
}
SlotArrays& slotArrays() {
    return owner().get().slotTable.arrays;
}
SlotPlayback& PlaybackAt(int slot) noexcept {
    return owner().get().slotTable.jingles[std::size_t(slot)];
}
AudioGraph& audioGraph() {
    return owner().get().graph;
}
FxParameters& engineFxParameters() {
    return owner().get().fxParameters;
}
config::Settings& engineSettings() {
    return Handed(owner().get().settings);
}

SlotButtonView& slotButtons() {
    return Installed(views().buttons);
}
MeterView& VuL() {
    return Installed(views().vuL);
}
MeterView& VuR() {
    return Installed(views().vuR);
}
DeviceListView& deviceLists() {
    return Installed(views().deviceLists);
}

void TraceSlot(const char* what, int slot) {
    const EngineShared* shared = owner().installed();
    if (shared == nullptr || shared->links == nullptr)
        return;
    const double seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    shared->links->ConsoleTrace(FormatFixed(seconds, 2) + what + std::to_string(slot));
}

} // namespace sr::audio

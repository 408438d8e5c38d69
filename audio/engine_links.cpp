#include "audio/engine_links.h"

#include <QTime>
#include <QTimer>
#include <chrono>
#include <thread>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/state_owner.h"
#include "core/status_icon.h"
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
PlainEngineLinks plainLinks;
EngineLinks* g_links = nullptr;

// What an unbound view is: it paints nothing and reads as empty.
class NoButtons : public SlotButtonView {
public:
    void SetCaption(int, const std::string&) override {}
    void SetToolTip(int, const std::string&) override {}
    std::int32_t BackColor(int) const override { return 0; }
    void SetBackColor(int, std::int32_t) override {}
    void SetForeColor(int, std::int32_t) override {}
    std::int32_t ButtonWidth(int) const override { return 0; }
    void SetMarkerVisible(int, SlotMarker, bool) override {}
    void SetMarkerColor(int, SlotMarker, std::int32_t) override {}
    void SetRemainingBar(int, std::int32_t, std::int32_t) override {}
    void SetRemainingBarVisible(int, bool) override {}
    ForeColourRule TextColours() const override { return PlainTextColours(); }
};
class NoMeter : public MeterView {
public:
    int Level() const override { return 0; }
    void SetLevel(int) override {}
    int MaxLevel() const override { return 0; }
};
class NoDeviceLists : public DeviceListView {
public:
    void Clear(List) override {}
    void Add(List, const std::string&) override {}
    int Count(List) const override { return 0; }
    std::string Text(List, int) const override { return {}; }
    void Select(List, int) override {}
    void SetRememberByName(bool) override {}
};
NoButtons noButtons;
NoMeter noMeter;
NoDeviceLists noDeviceLists;

} // namespace

ForeColourRule PlainTextColours() {
    ForeColourRule r;
    r.themeBack = 0xF0F0F0;
    r.themeFore = r.colForeCB = r.colForeCBDM = 0;
    r.labelColour = r.labelColourCB = std::int32_t(config::settings().JLabelFontColor.toNumber());
    return r;
}

void PlainEngineLinks::After(int ms, std::function<void()> then) {
    QTimer::singleShot(ms, Qt::PreciseTimer, std::move(then));
}
std::string PlainEngineLinks::LanguageText(const std::string& key) {
    return LanguageIniText(key);
}
void PlainEngineLinks::ChangeVUchan() {
    auto& s = config::settings();
    s.VUchan = s.VUchan == 0 ? 1 : 0;
}
void PlainEngineLinks::AudioError(const std::string& text) {
    Error_(text);
}
std::string PlainEngineLinks::BassErrMessage(std::int16_t code) {
    return sr::BassErrMessage(code);
}

void InstallEngineLinks(EngineLinks* links) {
    g_links = links;
}
EngineLinks& engineLinks() {
    return g_links ? *g_links : plainLinks;
}
bool EngineLinksInstalled() {
    return g_links != nullptr;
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

SlotButtonView& slotButtons() {
    auto* v = views().buttons;
    return v ? *v : noButtons;
}
MeterView& VuL() {
    auto* v = views().vuL;
    return v ? *v : noMeter;
}
MeterView& VuR() {
    auto* v = views().vuR;
    return v ? *v : noMeter;
}
DeviceListView& deviceLists() {
    auto* v = views().deviceLists;
    return v ? *v : noDeviceLists;
}

void TraceSlot(const char* what, int slot) {
    if (!g_links)
        return;
    const double seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    g_links->ConsoleTrace(FormatFixed(seconds, 2) + what + std::to_string(slot));
}

} // namespace sr::audio

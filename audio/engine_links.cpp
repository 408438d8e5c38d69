#include "audio/engine_links.h"

#include <QTime>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/status_icon.h"
#include "core/unbound.h"
#include "core/vb_convert.h"

namespace sr {
namespace {

std::unique_ptr<EngineLinks>& linksPtr() {
    static std::unique_ptr<EngineLinks> links;
    return links;
}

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

void bindDefaults(EngineLinks& l) {
    SetUnbound(l.MIDIOut, l.ClearIdleClock, l.StartAutoMixStreamTimer, l.ListPlayStreams, l.SetEqLabel,
               l.ReadKeyModifiers, l.PlaylistMarker);
    l.After = [](int ms, std::function<void()> then) {
        QTimer::singleShot(ms, Qt::PreciseTimer, std::move(then));
    };
    l.GetForeColor = [](std::int32_t, const std::string& kind) -> std::int32_t {
        const auto& s = config::settings();
        return kind == "jingle" ? std::int32_t(s.JLabelFontColor.toNumber()) : Links().ThemeForeColor;
    };
    l.LanguageText = [](const std::string& key) { return LanguageIniText(key); };
    l.ChangeVUchan = [] {
        auto& s = config::settings();
        s.VUchan = s.VUchan == 0 ? 1 : 0;
    };
    l.AudioError = [](const std::string& text) { Error_(text); };
    l.BassErrMessage = [](std::int16_t code) { return sr::BassErrMessage(code); };
}

} // namespace

EngineLinks& Links() {
    auto& p = linksPtr();
    if (!p) {
        p = std::make_unique<EngineLinks>();
        bindDefaults(*p);
    }
    return *p;
}

SlotButtonView& Buttons() {
    auto* v = Links().buttons;
    return v ? *v : noButtons;
}
MeterView& VuL() {
    auto* v = Links().vuL;
    return v ? *v : noMeter;
}
MeterView& VuR() {
    auto* v = Links().vuR;
    return v ? *v : noMeter;
}
DeviceListView& DeviceLists() {
    auto* v = Links().deviceLists;
    return v ? *v : noDeviceLists;
}

void TraceSlot(const char* what, int slot) {
    auto& trace = Links().ConsoleTrace;
    if (!trace)
        return;
    const double seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    trace(FormatFixed(seconds, 2) + what + std::to_string(slot));
}

void ResetLinks() {
    linksPtr().reset();
}

} // namespace sr

#include "audio/jingle_slot.h"

#include "core/config/settings_values.h"

namespace sr {

std::array<JingleSlot, kSlotCount>& Jingles() {
    static std::array<JingleSlot, kSlotCount> table;
    return table;
}

SlotArrays& Slots() {
    static SlotArrays arrays;
    return arrays;
}

int SlotKeyNumber(int slot) noexcept {
    return slot >= kHotSlotBase ? slot - kHotSlotBase : slot;
}

int LastSlotInUse() noexcept {
    const int last = kHotSlotBase - 1 + 2 * int(config::settings().JinglesCols);
    return last < kSlotCount ? last : kSlotCount - 1;
}

int FindSlotByPlayStream(DWORD channel) noexcept {
    if (channel == 0)
        return -1;
    auto& table = Jingles();
    for (int i = 0; i < kSlotCount; ++i)
        if (table[std::size_t(i)].play() == channel)
            return i;
    return -1;
}

void ResetSlotTable() {
    for (auto& s : Jingles()) {
        s.AutoDuck = 0;
        s.AutoDuckText.clear();
        s.DecodeFailed = kFalse;
        s.BTNCol.clear();
        s.FaceColor = 0;
        s.CueStart = 0;
        s.Duration = 0;
        s.EndOffset = 0;
        s.LoadError = 0;
        s.FadeOut.store(0);
        s.FadeAttrib.store(0);
        s.TextColor = 0;
        s.BaseFreq = 0;
        s.FXV.clear();
        s.ReloadPending = kFalse;
        s.LogFadeOut = s.Loop = s.LoopFadeOut = 0;
        s.LoopIn = s.LoopLength = s.LoopOut = 0;
        s.FileMissing = kFalse;
        s.NoAutomix = s.NoTrigDuck = 0;
        s.setPlaying(kFalse);
        s.Path.clear();
        s.Playlist.clear();
        s.setState(kPlayIdle);
        s.SlotType = s.PlayMod = 0;
        s.ReverbTail = s.SyncHandle = 0;
        s.Seq = s.SeqSaved = s.Pressed = 0;
        s.StopPos = 0;
        s.setPlay(0);
        s.setSource(0);
        s.Volm = 0;
        s.StartLevel = 1.0f;
    }
    Slots() = SlotArrays{};
}

} // namespace sr

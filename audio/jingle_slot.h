#pragma once
// The jingle slot record and the table of 120 slots: 0 to 95 the open palette's buttons, 96 to 119 the
// hot jingles.
//
// Thread contract: the table belongs to the user-interface thread. The sync procedures run on the render
// thread and reach a slot only as its SlotPlayback (PlaybackAt): they read PlayStream, FadeAttrib and FadeOut
// and write Playing. That part is atomics (with PlayState and SourceStream, which the user-interface thread
// polls beside them); nothing guards the table with a lock. A sync is bound with the table (its `user`)
// and reaches a slot only through PlaybackAt, which hands it the playback part alone.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "audio/engine_types.h"
#include "platform/sync/lock.h"

namespace sr::config {
struct Settings;
}

namespace sr::audio {

inline constexpr int kSlotCount = 120;
inline constexpr int kHotSlotBase = 96;

// True and false of the integer flags.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

inline constexpr std::int32_t kFadeAttribLinear = 2;      // the volume, slid linearly
inline constexpr std::int32_t kFadeAttribLog = 0x1000002; // the volume, slid on a log scale

// Play states.
inline constexpr std::uint8_t kPlayIdle = 0;
inline constexpr std::uint8_t kPlayStarted = 1;
inline constexpr std::uint8_t kPlayLoopReleased = 3;
inline constexpr std::uint8_t kPlayStopping = 4;

// What the render thread may reach of a slot: atomics only, written by the user-interface thread but for
// Playing, which StopSync clears.
struct SlotPlayback {
    std::atomic<std::int32_t> FadeOut{0}; // ms
    std::atomic<std::int32_t> FadeAttrib{0};
    std::atomic<std::int16_t> Playing{kFalse}; // integer flag
    std::atomic<std::uint8_t> PlayState{kPlayIdle};
    std::atomic<StreamHandle> PlayStream{0};
    std::atomic<StreamHandle> SourceStream{0};

    // Handle readers with the order the syncs rely on (a handle published after the stream exists).
    StreamHandle play() const noexcept { return PlayStream.load(std::memory_order_acquire); }
    StreamHandle source() const noexcept { return SourceStream.load(std::memory_order_acquire); }
    void setPlay(StreamHandle h) noexcept { PlayStream.store(h, std::memory_order_release); }
    void setSource(StreamHandle h) noexcept { SourceStream.store(h, std::memory_order_release); }
    std::uint8_t state() const noexcept { return PlayState.load(std::memory_order_acquire); }
    void setState(std::uint8_t s) noexcept { PlayState.store(s, std::memory_order_release); }
    std::int16_t playing() const noexcept { return Playing.load(std::memory_order_acquire); }
    void setPlaying(std::int16_t v) noexcept { Playing.store(v, std::memory_order_release); }
};

// A slot of the table: its playback part and the fields only the user-interface thread reads and writes.
struct JingleSlot : SlotPlayback {
    std::uint8_t AutoDuck = 0;          // 1 background (ducked), 0 no choice stored, 2 switched off
    std::string AutoDuckText;           // the AutoDuck_ key as read
    std::int16_t DecodeFailed = kFalse; // integer flag
    double CueStart = 0;                // bytes
    double Duration = 0;                // seconds
    std::int32_t EndOffset = 0;         // bytes
    std::int16_t LoadError = 0;
    std::int32_t BaseFreq = 0;
    std::string FXV;
    std::int16_t ReloadPending = kFalse; // integer flag
    std::uint8_t LogFadeOut = 0;
    std::uint8_t Loop = 0;
    std::uint8_t LoopFadeOut = 0;
    double LoopIn = 0;
    double LoopLength = 0;
    double LoopOut = 0;
    std::int16_t FileMissing = kFalse; // integer flag
    std::uint8_t NoAutomix = 0;
    std::uint8_t NoTrigDuck = 0;
    std::string Path;
    std::uint8_t SlotType = 0;   // 0 no stream opened, 1 streams opened, 2 a playlist button
    std::string Playlist;        // a playlist button's playlist id
    std::uint8_t PlayMod = 0;    // 0 global, 1 auto-repeat, 2 touch, 3 play/stop, 4 no-stop
    std::int32_t ReverbTail = 0; // ms
    std::int32_t SyncHandle = 0; // pending reverb-tail stop
    std::uint8_t Seq = 0;
    std::uint8_t SeqSaved = 0;
    std::uint8_t Pressed = 0;
    double StopPos = 0;      // bytes, 0 = play to the end
    double Volm = 0;         // percent, applied by the slot's volume effect
    float StartLevel = 1.0f; // the channel volume its last start set (velocity / 127): a duck returns to it
};

// What the audio layer tells of a slot's decoding source when it opens.
struct ChannelInfo {
    std::uint32_t freq = 0;  // sample rate, Hz
    std::uint32_t chans = 0; // channels
    std::uint32_t flags = 0;
    std::uint32_t ctype = 0;   // the kind of stream or module
    std::uint32_t origres = 0; // bits per sample
};

// Arrays kept beside the table, indexed by slot.
struct SlotArrays {
    std::array<std::uint8_t, kSlotCount> JButtonExists{};
    std::array<EffectHandle, kSlotCount> EqFX{};
    std::array<EffectHandle, kSlotCount> ReverbFX{};
    std::array<EffectHandle, kSlotCount> VolFX{};
    std::array<ChannelInfo, kSlotCount> JingleInfo{};
    std::array<std::string, kSlotCount> OutJingleLast{};
};

// The table and the arrays beside it, zero-filled when made. The engine's shared state holds the
// program's one (audio/engine_links.h).
struct SlotTable {
    std::array<JingleSlot, kSlotCount> jingles;
    SlotArrays arrays;
};

// The key number of a slot's keys: the slot itself for a palette button, slot - 96 for a hot jingle.
int SlotKeyNumber(int slot) noexcept;
// The last slot of the range every slot loop walks (95 + 2 x JinglesCols).
int LastSlotInUse(const config::Settings& settings) noexcept;

// A slot's playback part (0 <= slot < kSlotCount) of the table a sync was bound with. Any thread; no
// lock, no allocation.
SlotPlayback& PlaybackAt(SlotTable& table, int slot) noexcept;
// The slot of `table` whose play stream is `channel`, or -1. Any thread; no lock, no allocation.
int FindSlotByPlayStream(SlotTable& table, std::uint32_t channel) noexcept;

} // namespace sr::audio

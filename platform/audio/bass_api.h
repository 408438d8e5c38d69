// The audio library interface as the program calls it: devices, file and module streams, tempo streams,
// mixers, splitters, channel control, syncs, levels and effects. Names, numbers and records keep the form
// the program's call sites use; the implementation lives in this folder and stands on FFmpeg, libopenmpt,
// SoundTouch and PortAudio.
//
// Threads: every function may be called from the user-interface thread. The channel calls a sync procedure
// may make (BASS_ChannelSlideAttribute, BASS_ChannelSetAttribute, BASS_ChannelStop, BASS_ChannelIsActive,
// BASS_ChannelGetPosition) are also safe on the render thread: they only touch atomic channel state. Those
// that take the API lock are marked SR_NOT_RENDER_THREAD, so a render-thread function calling one fails to
// compile in the clang build.
// Errors: a failing call returns FALSE/0 and leaves its code for BASS_ErrorGetCode on the calling thread.
#pragma once

#include <cstdint>

#include "platform/sync/lock.h"

#if defined(SRAUDIO_BUILD)
#define SRAUDIO_API extern "C" __attribute__((visibility("default")))
#else
#define SRAUDIO_API extern "C"
#endif

using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using BOOL = int;
using HSTREAM = DWORD;
using HMUSIC = DWORD;
using HRECORD = DWORD;
using HSYNC = DWORD;
using HFX = DWORD;
using HPLUGIN = DWORD;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Error codes (BASS_ErrorGetCode).
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_MEM = 1;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_DRIVER = 3;
constexpr int BASS_ERROR_BUFLOST = 4;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_FORMAT = 6;
constexpr int BASS_ERROR_POSITION = 7;
constexpr int BASS_ERROR_INIT = 8;
constexpr int BASS_ERROR_START = 9;
constexpr int BASS_ERROR_SSL = 10;
constexpr int BASS_ERROR_REINIT = 11;
constexpr int BASS_ERROR_ALREADY = 14;
constexpr int BASS_ERROR_NOTAUDIO = 17;
constexpr int BASS_ERROR_NOCHAN = 18;
constexpr int BASS_ERROR_ILLTYPE = 19;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_NO3D = 21;
constexpr int BASS_ERROR_NOEAX = 22;
constexpr int BASS_ERROR_DEVICE = 23;
constexpr int BASS_ERROR_NOPLAY = 24;
constexpr int BASS_ERROR_FREQ = 25;
constexpr int BASS_ERROR_NOTFILE = 27;
constexpr int BASS_ERROR_NOHW = 29;
constexpr int BASS_ERROR_EMPTY = 31;
constexpr int BASS_ERROR_NONET = 32;
constexpr int BASS_ERROR_CREATE = 33;
constexpr int BASS_ERROR_NOFX = 34;
constexpr int BASS_ERROR_NOTAVAIL = 37;
constexpr int BASS_ERROR_DECODE = 38;
constexpr int BASS_ERROR_DX = 39;
constexpr int BASS_ERROR_TIMEOUT = 40;
constexpr int BASS_ERROR_FILEFORM = 41;
constexpr int BASS_ERROR_SPEAKER = 42;
constexpr int BASS_ERROR_VERSION = 43;
constexpr int BASS_ERROR_CODEC = 44;
constexpr int BASS_ERROR_ENDED = 45;
constexpr int BASS_ERROR_BUSY = 46;
constexpr int BASS_ERROR_UNSTREAMABLE = 47;
constexpr int BASS_ERROR_PROTOCOL = 48;
constexpr int BASS_ERROR_DENIED = 49;
constexpr int BASS_ERROR_UNKNOWN = -1;

// Library options (BASS_SetConfig / BASS_GetConfig).
constexpr DWORD BASS_CONFIG_BUFFER = 0;       // playback buffer of playable streams, ms
constexpr DWORD BASS_CONFIG_UPDATEPERIOD = 1; // render period, ms
constexpr DWORD BASS_CONFIG_GVOL_STREAM = 5;  // global stream volume, 0 to 10000
constexpr DWORD BASS_CONFIG_NET_TIMEOUT = 11; // connect and read time limit of URL streams, ms
constexpr DWORD BASS_CONFIG_DEV_NONSTOP = 50; // output devices keep running while nothing plays

// Sample, stream and module flags.
constexpr DWORD BASS_SAMPLE_8BITS = 1;
constexpr DWORD BASS_SAMPLE_MONO = 2;
constexpr DWORD BASS_SAMPLE_LOOP = 4;
constexpr DWORD BASS_SAMPLE_FLOAT = 0x100;
constexpr DWORD BASS_STREAM_PRESCAN = 0x20000;
constexpr DWORD BASS_STREAM_AUTOFREE = 0x40000;
constexpr DWORD BASS_STREAM_RESTRATE = 0x80000;
constexpr DWORD BASS_STREAM_BLOCK = 0x100000;
constexpr DWORD BASS_STREAM_DECODE = 0x200000;
constexpr DWORD BASS_STREAM_STATUS = 0x800000;
constexpr DWORD BASS_MUSIC_RAMP = 0x200;
constexpr DWORD BASS_MUSIC_RAMPS = 0x400;
constexpr DWORD BASS_MUSIC_PRESCAN = BASS_STREAM_PRESCAN;
constexpr DWORD BASS_MUSIC_DECODE = BASS_STREAM_DECODE;
constexpr DWORD BASS_MUSIC_AUTOFREE = BASS_STREAM_AUTOFREE;
constexpr DWORD BASS_UNICODE = 0x80000000u; // the file name is UTF-16 (char16_t), else UTF-8

// Mixer, splitter and tempo-stream flags.
constexpr DWORD BASS_MIXER_END = 0x10000;
constexpr DWORD BASS_MIXER_NONSTOP = 0x20000;
constexpr DWORD BASS_MIXER_CHAN_BUFFER = 0x2000;
constexpr DWORD BASS_MIXER_BUFFER = BASS_MIXER_CHAN_BUFFER;
constexpr DWORD BASS_MIXER_CHAN_NORAMPIN = 0x800000;
constexpr DWORD BASS_FX_FREESOURCE = 0x10000;

// Device flags (BASS_DEVICEINFO::flags).
constexpr DWORD BASS_DEVICE_ENABLED = 1;
constexpr DWORD BASS_DEVICE_DEFAULT = 2;
constexpr DWORD BASS_DEVICE_INIT = 4;

// Channel types (BASS_CHANNELINFO::ctype).
constexpr DWORD BASS_CTYPE_RECORD = 2;
constexpr DWORD BASS_CTYPE_STREAM = 0x10000;
constexpr DWORD BASS_CTYPE_STREAM_MIXER = 0x10800;
constexpr DWORD BASS_CTYPE_STREAM_SPLIT = 0x10801;
constexpr DWORD BASS_CTYPE_STREAM_TEMPO = 0x1f200;
constexpr DWORD BASS_CTYPE_MUSIC_MOD = 0x20000;

// Channel states (BASS_ChannelIsActive).
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_STALLED = 2;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// Attributes.
constexpr DWORD BASS_ATTRIB_FREQ = 1;
constexpr DWORD BASS_ATTRIB_VOL = 2;
constexpr DWORD BASS_ATTRIB_PAN = 3;
constexpr DWORD BASS_ATTRIB_BUFFER = 13;
constexpr DWORD BASS_ATTRIB_TAIL = 16;
constexpr DWORD BASS_ATTRIB_VOLDSP = 19;
constexpr DWORD BASS_ATTRIB_VOLDSP_PRIORITY = 20;
constexpr DWORD BASS_ATTRIB_TEMPO = 0x10000;
constexpr DWORD BASS_ATTRIB_TEMPO_PITCH = 0x10001;
constexpr DWORD BASS_ATTRIB_TEMPO_FREQ = 0x10002;
constexpr DWORD BASS_SLIDE_LOG = 0x1000000;

// Position modes.
constexpr DWORD BASS_POS_BYTE = 0;
constexpr DWORD BASS_POS_MUSIC_ORDER = 1;
constexpr DWORD BASS_POS_END = 0x10;
constexpr DWORD BASS_POS_LOOP = 0x11;

// Syncs.
constexpr DWORD BASS_SYNC_POS = 0;
constexpr DWORD BASS_SYNC_END = 2;
constexpr DWORD BASS_SYNC_MIXTIME = 0x40000000;
constexpr DWORD BASS_SYNC_ONETIME = 0x80000000u;

// Level flags (BASS_ChannelGetLevelEx).
constexpr DWORD BASS_LEVEL_MONO = 1;
constexpr DWORD BASS_LEVEL_STEREO = 2;
constexpr DWORD BASS_LEVEL_RMS = 4;
constexpr DWORD BASS_LEVEL_VOLPAN = 8;

// Effect types and effect records.
constexpr DWORD BASS_FX_DX8_REVERB = 8;
constexpr DWORD BASS_FX_BFX_VOLUME = 0x10003;
constexpr DWORD BASS_FX_BFX_PEAKEQ = 0x10004;
constexpr int BASS_BFX_CHANALL = -1;
constexpr int BASS_BFX_CHANNONE = 0;

struct BASS_DEVICEINFO {
    const char* name; // UTF-8
    const char* driver;
    DWORD flags;
};

struct BASS_CHANNELINFO {
    DWORD freq;
    DWORD chans;
    DWORD flags;
    DWORD ctype;
    DWORD origres;
    HPLUGIN plugin;
    DWORD sample;
    const char* filename;
};

struct BASS_RECORDINFO {
    DWORD flags;
    DWORD formats;
    DWORD inputs;
    BOOL singlein;
    DWORD freq;
};

struct BASS_BFX_PEAKEQ {
    int lBand;
    float fBandwidth; // octaves; used when fQ is 0
    float fQ;
    float fCenter; // Hz
    float fGain;   // dB, -15 to +15
    int lChannel;
};

struct BASS_BFX_VOLUME {
    int lChannel;
    float fVolume;
};

struct BASS_DX8_REVERB {
    float fInGain;          // dB, -96 to 0
    float fReverbMix;       // dB, -96 to 0
    float fReverbTime;      // ms, 0.001 to 3000
    float fHighFreqRTRatio; // 0.001 to 0.999
};

// Sync procedure: called on the render thread, must not block, allocate or throw.
using SYNCPROC = void(HSYNC handle, DWORD channel, DWORD data, void* user);
// Recording callback; returning FALSE stops the recording.
using RECORDPROC = BOOL(HRECORD handle, const void* buffer, DWORD length, void* user);
using DOWNLOADPROC = void(const void* buffer, DWORD length, void* user);

// Library and devices.
SRAUDIO_API DWORD BASS_GetVersion();
SRAUDIO_API int BASS_ErrorGetCode();
SRAUDIO_API BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win,
                           const void* dsguid) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_SetDevice(DWORD device) SR_NOT_RENDER_THREAD;
SRAUDIO_API DWORD BASS_GetDevice() SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_Free() SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_SetConfig(DWORD option, DWORD value);
SRAUDIO_API DWORD BASS_GetConfig(DWORD option);
SRAUDIO_API BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) SR_NOT_RENDER_THREAD;

// Recording.
SRAUDIO_API BOOL BASS_RecordGetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_RecordInit(int device) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_RecordSetDevice(DWORD device) SR_NOT_RENDER_THREAD;
SRAUDIO_API DWORD BASS_RecordGetDevice() SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_RecordGetInfo(BASS_RECORDINFO* info) SR_NOT_RENDER_THREAD;
SRAUDIO_API HRECORD BASS_RecordStart(DWORD freq, DWORD chans, DWORD flags, RECORDPROC* proc,
                                     void* user) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_RecordFree() SR_NOT_RENDER_THREAD;

// Streams.
SRAUDIO_API HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length,
                                          DWORD flags);
SRAUDIO_API HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC* proc,
                                         void* user) SR_NOT_RENDER_THREAD;
SRAUDIO_API HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags,
                                  DWORD freq);
SRAUDIO_API BOOL BASS_StreamFree(HSTREAM handle);
SRAUDIO_API BOOL BASS_MusicFree(HMUSIC handle);
SRAUDIO_API HSTREAM BASS_FX_TempoCreate(DWORD chan, DWORD flags) SR_NOT_RENDER_THREAD;
SRAUDIO_API HSTREAM BASS_Mixer_StreamCreate(DWORD freq, DWORD chans, DWORD flags) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_Mixer_StreamAddChannel(HSTREAM handle, DWORD channel, DWORD flags) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_Mixer_ChannelRemove(DWORD handle) SR_NOT_RENDER_THREAD;
SRAUDIO_API HSTREAM BASS_Split_StreamCreate(DWORD channel, DWORD flags,
                                            const int* chanmap) SR_NOT_RENDER_THREAD;

// Channels.
SRAUDIO_API BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_ChannelStart(DWORD handle);
SRAUDIO_API BOOL BASS_ChannelStop(DWORD handle);
SRAUDIO_API BOOL BASS_ChannelPause(DWORD handle);
SRAUDIO_API DWORD BASS_ChannelIsActive(DWORD handle);
SRAUDIO_API DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask);
SRAUDIO_API BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
SRAUDIO_API QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
SRAUDIO_API QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
SRAUDIO_API BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) SR_NOT_RENDER_THREAD;
SRAUDIO_API QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);
SRAUDIO_API double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
SRAUDIO_API BOOL BASS_ChannelUpdate(DWORD handle, DWORD length);
SRAUDIO_API BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
SRAUDIO_API BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
SRAUDIO_API BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time);
SRAUDIO_API BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib);
SRAUDIO_API HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc,
                                      void* user) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_ChannelGetLevelEx(DWORD handle, float* levels, float length, DWORD flags);
SRAUDIO_API BOOL BASS_Mixer_ChannelGetLevelEx(DWORD handle, float* levels, float length,
                                              DWORD flags) SR_NOT_RENDER_THREAD;

// Effects.
SRAUDIO_API HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_FXSetParameters(HFX handle, const void* params) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_FXGetParameters(HFX handle, void* params) SR_NOT_RENDER_THREAD;
SRAUDIO_API BOOL BASS_FXReset(DWORD handle) SR_NOT_RENDER_THREAD;

// Recording devices.
#include "platform/audio/audio_error.h"
#include "platform/audio/bass_api.h"

using namespace sraudio;

BOOL BASS_RecordGetDeviceInfo(DWORD, BASS_DEVICEINFO*) { return fail<BOOL>(BASS_ERROR_DEVICE); }
BOOL BASS_RecordInit(int) { return fail<BOOL>(BASS_ERROR_DEVICE); }
BOOL BASS_RecordSetDevice(DWORD) { return fail<BOOL>(BASS_ERROR_INIT); }
DWORD BASS_RecordGetDevice() { return fail<DWORD>(BASS_ERROR_INIT) - 1; }
BOOL BASS_RecordGetInfo(BASS_RECORDINFO*) { return fail<BOOL>(BASS_ERROR_INIT); }
HRECORD BASS_RecordStart(DWORD, DWORD, DWORD, RECORDPROC*, void*) { return fail<DWORD>(BASS_ERROR_INIT); }
BOOL BASS_RecordFree() { return fail<BOOL>(BASS_ERROR_INIT); }

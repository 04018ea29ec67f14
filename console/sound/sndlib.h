// The console's sound libraries (libsnd and libspu entry points under their
// SDK names): VAB sound banks, SEQ/SEP accesses, direct voice control,
// volumes and reverb. Every entry point counts its call in a record and tells
// the call observer before it acts.
#pragma once
#include <cstddef>

#include "console/memory/types.h"

inline constexpr int PC_SND_CALLS = 37;
inline constexpr int PC_VAB_SLOTS = 16;
inline constexpr int PC_VAB_PROGRAMS = 128;
inline constexpr int PC_VAB_TONES = 16;       // tone records per program table
inline constexpr int PC_VAB_WAVEFORMS = 256;  // entries of the waveform size table

// Sound call codes, in the order of the names table.
enum PcSndCall : int {
  SND_SsInit, SND_SsSetTableSize, SND_SsSetTickMode, SND_SsSetSerialAttr, SND_SsSetSerialVol,
  SND_SpuSetEnv, SND_SsStart, SND_SsSetMVol, SND_SsSetStereo, SND_SsSetReservedVoice,
  SND_SsUtSetReverbType, SND_SsUtReverbOn, SND_SpuSetKey, SND_SsUtKeyOffV, SND_func_80070974,
  SND_SsVabOpenHeadSticky, SND_SsVabTransBodyPartly, SND_SsVabTransCompleted, SND_SpuGetKeyStatus,
  SND_SpuSetKeyOnWithAttr, SND_SsUtGetVagAddr, SND_SsVabClose, SND_SsSetRVol, SND_SsUtSetReverbDepth,
  SND_SsSepOpen, SND_SsSepPlay, SND_SsSepClose, SND_SsSeqClose, SND_func_80070114,
  SND__SsSndPlay_8007013c, SND_SsIsEos, SND_SsSetMono, SND_func_80070634, SND_func_80070694,
  SND_SsSeqOpen, SND_SsSeqPlay, SND_SsUtKeyOnV,
};
static_assert(SND_SsUtKeyOnV == PC_SND_CALLS - 1);

struct PcSndCallRecord {
  u32 count;
  u32 args[4];
};

using PcSndCallObserver = void (*)(int code, i32 a, i32 b, i32 c, i32 d);

// The VAB header as the bank file lays it out.
inline constexpr u32 VAB_HEAD_BYTES = 32;
inline constexpr u32 VAB_PROGRAM_BYTES = 16;
inline constexpr u32 VAB_TONE_BYTES = 32;
inline constexpr u32 VAB_TONE_TABLE_BYTES = PC_VAB_TONES * VAB_TONE_BYTES;
inline constexpr u32 VAB_HEAD_FIXED = VAB_HEAD_BYTES + PC_VAB_PROGRAMS * VAB_PROGRAM_BYTES + 2 * PC_VAB_WAVEFORMS;
static_assert(VAB_HEAD_FIXED == 2592);

struct PcVabSlot {
  u32 open;
  u32 complete;  // the whole body has arrived
  u32 expected;  // body bytes still to come
  u32 address;   // sound RAM address of the body
  u32 written;   // body bytes written so far
  u16 waveforms;
  u16 sizes[PC_VAB_WAVEFORMS];  // units of 8 bytes; entry 0 is 0
  u8 programs[PC_VAB_PROGRAMS][VAB_PROGRAM_BYTES];
  u8 tones[PC_VAB_PROGRAMS][VAB_TONE_TABLE_BYTES];  // one table per non-empty program, in order
  u16 program_count;
  u8 master_volume;
  u8 master_pan;
};
extern PcVabSlot vabs[PC_VAB_SLOTS];

// One tone of a bank with what its program and bank add to it.
struct PcSndTone {
  u8 volume, pan, centre, fine;
  u8 low, high;  // note range
  u8 bend_down, bend_up;
  u8 program_volume, program_pan;
  u8 master_volume, master_pan;
  u32 adsr;  // ADSR1 in the low half, ADSR2 in the high half
  i16 waveform;
  u8 priority;
  u8 mode;  // bit 2: reverb
};

// The SDK's voice attribute record (SpuVoiceAttr).
struct SpuVoiceAttr {
  u32 voice;  // voice mask
  u32 mask;   // attribute mask
  i16 volume_left, volume_right;
  i16 volmode_left, volmode_right;
  i16 volumex_left, volumex_right;
  u16 pitch;
  u16 note;
  u16 sample_note;
  i16 envx;
  u32 addr;
  u32 loop_addr;
  i32 a_mode, s_mode, r_mode;
  u16 ar, dr, sr, rr, sl;
  u16 adsr1, adsr2;
};
static_assert(sizeof(SpuVoiceAttr) == 64);
static_assert(offsetof(SpuVoiceAttr, pitch) == 20 && offsetof(SpuVoiceAttr, addr) == 28);
static_assert(offsetof(SpuVoiceAttr, adsr1) == 58 && offsetof(SpuVoiceAttr, adsr2) == 60);

// Attribute bits of SpuSetKeyOnWithAttr that the host takes.
enum : u32 {
  SPU_VOICE_VOLL = 1u << 0,
  SPU_VOICE_VOLR = 1u << 1,
  SPU_VOICE_PITCH = 1u << 4,
  SPU_VOICE_WDSA = 1u << 7,
  SPU_VOICE_ADSR_ADSR1 = 1u << 17,
  SPU_VOICE_ADSR_ADSR2 = 1u << 18,
};

// Entry points.
void SsInit();
void SsSetTableSize(u8* table, i16 accesses, i16 sequences);
void SsSetTickMode(i32 mode);
void SsSetSerialAttr(i8 serial, i8 attr, i8 mode);
void SsSetSerialVol(i8 serial, i16 left, i16 right);
void SpuSetEnv(const void* env);
void SsStart();
void SsSetMVol(i16 left, i16 right);
void SsSetStereo();
void SsSetMono();
i8 SsSetReservedVoice(i8 voices);
i16 SsUtSetReverbType(i16 mode);
void SsUtReverbOn();
void SpuSetKey(i32 on, u32 mask);
i16 SsUtKeyOffV(i16 voice);
void func_80070974(i32 x);
i16 SsVabOpenHeadSticky(u8* header, i16 vab_id, u32 sound_address);
i16 SsVabTransBodyPartly(u8* chunk, i32 length, i16 vab_id);
i16 SsVabTransCompleted(i16 mode);
i32 SpuGetKeyStatus(u32 mask);
void SpuSetKeyOnWithAttr(SpuVoiceAttr* attr);
u32 SsUtGetVagAddr(i16 vab_id, i16 waveform);
void SsVabClose(i16 vab_id);
void SsSetRVol(i16 left, i16 right);
void SsUtSetReverbDepth(i16 left, i16 right);
i16 SsSepOpen(u32 address, i16 vab_id, i16 sequences);
void SsSepPlay(i16 access, i16 sequence, i8 mode, i16 repeat);
void SsSepClose(i16 access);
void SsSeqClose(i16 access);
void func_80070114(i16 access);
void _SsSndPlay_8007013c(i16 access, i16 sequence);
i16 SsIsEos(i16 access, i16 sequence);
void func_80070634(i16 access, i16 left, i16 right);
void func_80070694(i16 access, i16 sequence, i16 left, i16 right);
i16 SsSeqOpen(u32 address, i16 vab_id);
void SsSeqPlay(i16 access, i8 mode, i16 repeat);
i16 SsUtKeyOnV(i16 voice, i16 vab_id, i16 program, i16 tone, i16 note, i16 fine, i16 left, i16 right);

// Host services.
// The console address of a pointer argument as the call record keeps it (a
// host pointer outside console RAM is kept as its own low 32 bits).
i32 pc_snd_arg_address(const void* p);
void pc_snd_note(int code, i32 a, i32 b, i32 c);
void pc_snd_note4(int code, i32 a, i32 b, i32 c, i32 d);
const PcSndCallRecord* pc_snd_record(int code);
const char* pc_snd_name(int code);
int pc_snd_find(const char* name);
void pc_snd_observe_calls(PcSndCallObserver fn);
int pc_snd_bank_tone(int vab_id, int program, int index, PcSndTone* out);
i32 vag_address(int vab_id, int waveform);
int pc_snd_vab_open(int vab_id);
u32 pc_snd_vab_remaining(int vab_id);
void pc_snd_spu_key_on(u32 mask);
void pc_snd_spu_key_off(u32 mask);
void pc_snd_spu_flush();
void pc_snd_spu_write_keys(u32 off, u32 on);
// Voices with a key change owed; on and off give the two masks apart.
u32 pc_snd_spu_pending(u32* on = nullptr, u32* off = nullptr);
u32 pc_snd_spu_key_shadow();
void pc_snd_spu_reset();
u8 pc_snd_reserved_voices();
void pc_snd_reset();
void pc_snd_vab_reset();

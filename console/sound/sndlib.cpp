#include "console/sound/sndlib.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "console/memory/r4.h"
#include "console/sound/reverb.h"
#include "console/sound/seq.h"
#include "console/sound/spu.h"

namespace {

constexpr const char* names[PC_SND_CALLS] = {
    "SsInit", "SsSetTableSize", "SsSetTickMode", "SsSetSerialAttr", "SsSetSerialVol", "SpuSetEnv", "SsStart",
    "SsSetMVol", "SsSetStereo", "SsSetReservedVoice", "SsUtSetReverbType", "SsUtReverbOn", "SpuSetKey",
    "SsUtKeyOffV", "func_80070974", "SsVabOpenHeadSticky", "SsVabTransBodyPartly", "SsVabTransCompleted",
    "SpuGetKeyStatus", "SpuSetKeyOnWithAttr", "SsUtGetVagAddr", "SsVabClose", "SsSetRVol", "SsUtSetReverbDepth",
    "SsSepOpen", "SsSepPlay", "SsSepClose", "SsSeqClose", "func_80070114", "_SsSndPlay_8007013c", "SsIsEos",
    "SsSetMono", "func_80070634", "func_80070694", "SsSeqOpen", "SsSeqPlay", "SsUtKeyOnV",
};

constexpr u32 VOICE_MASK = 0xFFFFFF;

PcSndCallRecord records[PC_SND_CALLS];
PcSndCallObserver g_call_observer;

struct KeyState {
  u32 key_shadow;   // voices keyed on by the library
  u32 pending_on;   // owed to the next sequencer tick
  u32 pending_off;
  i16 vol_shadow[PC_SPU_VOICES][2];
  u16 adsr_shadow[PC_SPU_VOICES][2];
  u8 reserved_voices;
};
KeyState k;

constexpr u32 REG_REVERB_OUT_LEFT = 0x184, REG_REVERB_OUT_RIGHT = 0x186;
constexpr u32 REG_REVERB_START = 0x1A2, REG_REVERB_CONTROL = 0x1AA, REG_REVERB_BLOCK = 0x1C0;
constexpr u16 REVERB_WRITE_ENABLE = 0x80;
constexpr u16 REVERB_START_NO_REACH = 0xFFFE;  // active on the last 16 bytes of sound RAM

void reverb_out(u32 left, u32 right) {
  pc_spu_reverb_reg_write(REG_REVERB_OUT_LEFT, left);
  pc_spu_reverb_reg_write(REG_REVERB_OUT_RIGHT, right);
}

u16 reverb_depth(i16 v) { return static_cast<u16>(v * 32767 / 127); }

void set_sequence_volume(int access, int sequence, i16 left, i16 right) {
  if (!pc_seq::valid(access, sequence)) return;
  auto limit = [](i16 v) { return static_cast<u32>(static_cast<i32>(v)) > 127 ? i16{127} : v; };
  PcSndSequence& s = accesses[access].seq[sequence];
  s.volume_left = limit(left);
  s.volume_right = limit(right);
  pc_seq::update(access, sequence, -1);
}

u32 ram_offset_size(u32 address) {
  if (address & 0x1FE00000u) return 0;
  return PS1_RAM_SIZE - (address & (PS1_RAM_SIZE - 1));
}

void release_and_stop(int access, int sequence) {
  pc_seq::release_all(access, sequence);
  pc_seq::stop(access, sequence);
}

}  // namespace

i32 pc_snd_arg_address(const void* p) {
  if (ps1_span_in_ram(p, 1)) return static_cast<i32>(ps1_from_host(p));
  return static_cast<i32>(reinterpret_cast<std::uintptr_t>(p));
}

void pc_snd_note(int code, i32 a, i32 b, i32 c) { pc_snd_note4(code, a, b, c, 0); }

void pc_snd_note4(int code, i32 a, i32 b, i32 c, i32 d) {
  pc_snd_record(code);  // a code the table lacks is fatal
  PcSndCallRecord& r = records[code];
  ++r.count;
  r.args[0] = static_cast<u32>(a);
  r.args[1] = static_cast<u32>(b);
  r.args[2] = static_cast<u32>(c);
  r.args[3] = static_cast<u32>(d);
  if (g_call_observer) g_call_observer(code, a, b, c, d);
}

const PcSndCallRecord* pc_snd_record(int code) {
  if (code < 0 || code >= PC_SND_CALLS) ps1_fatal("pc_snd_record: no such sound call %d", code);
  return &records[code];
}

const char* pc_snd_name(int code) {
  if (code < 0 || code >= PC_SND_CALLS) ps1_fatal("pc_snd_name: no such sound call %d", code);
  return names[code];
}

int pc_snd_find(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < PC_SND_CALLS; ++i)
    if (std::strcmp(names[i], name) == 0) return i;
  return -1;
}

void pc_snd_observe_calls(PcSndCallObserver fn) { g_call_observer = fn; }

// Library key state.

void pc_snd_spu_key_on(u32 mask) {
  k.pending_on |= mask & VOICE_MASK;
  k.pending_off &= ~mask;
}

void pc_snd_spu_key_off(u32 mask) {
  k.pending_off |= mask & VOICE_MASK;
  k.pending_on &= ~mask;
}

void pc_snd_spu_flush() {
  const u32 off = k.pending_off, on = k.pending_on;
  k.pending_off = k.pending_on = 0;
  pc_snd_spu_write_keys(off, on);
}

void pc_snd_spu_write_keys(u32 off, u32 on) {
  off &= VOICE_MASK;
  on &= VOICE_MASK;
  if (off) {
    pc_spu_key_off(off);
    k.key_shadow &= ~off;
  }
  if (on) {
    pc_spu_key_on(on);
    k.key_shadow |= on;
  }
}

u32 pc_snd_spu_pending(u32* on, u32* off) {
  if (on) *on = k.pending_on;
  if (off) *off = k.pending_off;
  return k.pending_on | k.pending_off;
}

u32 pc_snd_spu_key_shadow() { return k.key_shadow; }

void pc_snd_spu_reset() {
  const u8 reserved = k.reserved_voices;
  k = KeyState{};
  k.reserved_voices = reserved;
}

u8 pc_snd_reserved_voices() { return k.reserved_voices; }

void pc_snd_reset() {
  std::memset(records, 0, sizeof records);
  pc_snd_vab_reset();
  pc_snd_seq_reset();
  k = KeyState{};
}

// Entry points.

void SsInit() {
  pc_snd_note(SND_SsInit, 0, 0, 0);
  reverb_out(0, 0);
  pc_spu_reverb_reg_write(REG_REVERB_START, REVERB_START_NO_REACH);
  reverb_out(0, 0);
}
PC_R4_FN(SsInit, PLACEHOLDER)

void SsSetTableSize(u8* table, i16 accesses_max, i16 sequences_max) {
  pc_snd_note(SND_SsSetTableSize, pc_snd_arg_address(table), accesses_max, sequences_max);
  pc_snd_seq_limits(accesses_max, sequences_max);
}
PC_R4_FN(SsSetTableSize, PLACEHOLDER)

void SsSetTickMode(i32 mode) { pc_snd_note(SND_SsSetTickMode, mode, 0, 0); }
PC_R4_FN(SsSetTickMode, PLACEHOLDER)

void SsSetSerialAttr(i8 serial, i8 attr, i8 mode) { pc_snd_note(SND_SsSetSerialAttr, serial, attr, mode); }
PC_R4_FN(SsSetSerialAttr, PLACEHOLDER)

void SsSetSerialVol(i8 serial, i16 left, i16 right) {
  pc_snd_note(SND_SsSetSerialVol, serial, left, right);
  if (serial != 0) return;
  auto volume = [](i16 v) { return static_cast<i16>(std::min<i32>(v, 127) * 32766 / 127); };
  pc_spu_cd_input(nullptr, 0, volume(left), volume(right));
}
PC_R4_FN(SsSetSerialVol, PLACEHOLDER)

void SpuSetEnv(const void* env) { pc_snd_note(SND_SpuSetEnv, pc_snd_arg_address(env), 0, 0); }
PC_R4_FN(SpuSetEnv, 0x80069994)

void SsStart() { pc_snd_note(SND_SsStart, 0, 0, 0); }
PC_R4_FN(SsStart, PLACEHOLDER)

void SsSetMVol(i16 left, i16 right) {
  pc_snd_note(SND_SsSetMVol, left, right, 0);
  auto volume = [](i16 v) { return static_cast<u16>((v * 16383 / 127) & 0x7FFF); };
  pc_spu_main_volume(volume(left), volume(right));
}
PC_R4_FN(SsSetMVol, PLACEHOLDER)

void SsSetStereo() { pc_snd_note(SND_SsSetStereo, 0, 0, 0); }
PC_R4_FN(SsSetStereo, PLACEHOLDER)

void SsSetMono() { pc_snd_note(SND_SsSetMono, 0, 0, 0); }
PC_R4_FN(SsSetMono, PLACEHOLDER)

i8 SsSetReservedVoice(i8 voices) {
  pc_snd_note(SND_SsSetReservedVoice, voices, 0, 0);
  k.reserved_voices = static_cast<u8>(voices);
  return voices;
}
PC_R4_FN(SsSetReservedVoice, PLACEHOLDER)

i16 SsUtSetReverbType(i16 mode) {
  pc_snd_note(SND_SsUtSetReverbType, mode, 0, 0);
  u16 regs[RV_COUNT] = {};
  u16 start = REVERB_START_NO_REACH;
  if (mode != 0 && pc_spu_reverb_preset(static_cast<u32>(static_cast<u16>(mode)), regs, &start) < 0) return mode;
  const u16 control = pc_spu_reverb_reg_read(REG_REVERB_CONTROL);
  const bool enabled = control & REVERB_WRITE_ENABLE;
  if (enabled) pc_spu_reverb_reg_write(REG_REVERB_CONTROL, control & ~REVERB_WRITE_ENABLE);
  reverb_out(0, 0);
  for (int i = 0; i < RV_COUNT; ++i) pc_spu_reverb_reg_write(REG_REVERB_BLOCK + 2 * static_cast<u32>(i), regs[i]);
  pc_spu_reverb_reg_write(REG_REVERB_START, start);
  if (enabled) pc_spu_reverb_reg_write(REG_REVERB_CONTROL, control);
  return mode;
}
PC_R4_FN(SsUtSetReverbType, PLACEHOLDER)

void SsUtReverbOn() {
  pc_snd_note(SND_SsUtReverbOn, 0, 0, 0);
  pc_spu_reverb_reg_write(REG_REVERB_CONTROL, pc_spu_reverb_reg_read(REG_REVERB_CONTROL) | REVERB_WRITE_ENABLE);
}
PC_R4_FN(SsUtReverbOn, PLACEHOLDER)

void SsSetRVol(i16 left, i16 right) {
  pc_snd_note(SND_SsSetRVol, left, right, 0);
  reverb_out(reverb_depth(left), reverb_depth(right));
}
PC_R4_FN(SsSetRVol, PLACEHOLDER)

void SsUtSetReverbDepth(i16 left, i16 right) {
  pc_snd_note(SND_SsUtSetReverbDepth, left, right, 0);
  reverb_out(reverb_depth(left), reverb_depth(right));
}
PC_R4_FN(SsUtSetReverbDepth, PLACEHOLDER)

void SpuSetKey(i32 on, u32 mask) {
  pc_snd_note(SND_SpuSetKey, on, static_cast<i32>(mask), 0);
  if (on == 1) {
    pc_spu_key_on(mask);
    k.key_shadow |= mask & VOICE_MASK;
  } else if (on == 0) {
    pc_spu_key_off(mask);
    k.key_shadow &= ~mask;
  }
}
PC_R4_FN(SpuSetKey, PLACEHOLDER)

void SpuSetKeyOnWithAttr(SpuVoiceAttr* attr) {
  pc_snd_note(SND_SpuSetKeyOnWithAttr, pc_snd_arg_address(attr), 0, 0);
  if (!attr) ps1_fatal("SpuSetKeyOnWithAttr: NULL attributes");
  ps1_check_span("SpuSetKeyOnWithAttr", attr, sizeof(SpuVoiceAttr));
  SpuVoiceAttr a;
  std::memcpy(&a, attr, sizeof a);
  const u32 voices = a.voice & VOICE_MASK;
  for (int v = 0; v < PC_SPU_VOICES; ++v) {
    if (!((voices >> v) & 1)) continue;
    PcSpuVoiceAttr w{};
    if (a.mask & (SPU_VOICE_VOLL | SPU_VOICE_VOLR)) {
      if (a.mask & SPU_VOICE_VOLL) k.vol_shadow[v][0] = a.volume_left;
      if (a.mask & SPU_VOICE_VOLR) k.vol_shadow[v][1] = a.volume_right;
      w.mask |= PC_SPU_SET_VOLUME;
      w.left = k.vol_shadow[v][0];
      w.right = k.vol_shadow[v][1];
    }
    if (a.mask & SPU_VOICE_PITCH) {
      w.mask |= PC_SPU_SET_PITCH;
      w.pitch = a.pitch;
    }
    if (a.mask & SPU_VOICE_WDSA) {
      w.mask |= PC_SPU_SET_START;
      w.start = a.addr;
    }
    if (a.mask & (SPU_VOICE_ADSR_ADSR1 | SPU_VOICE_ADSR_ADSR2)) {
      if (a.mask & SPU_VOICE_ADSR_ADSR1) k.adsr_shadow[v][0] = a.adsr1;
      if (a.mask & SPU_VOICE_ADSR_ADSR2) k.adsr_shadow[v][1] = a.adsr2;
      w.mask |= PC_SPU_SET_ADSR;
      w.adsr1 = k.adsr_shadow[v][0];
      w.adsr2 = k.adsr_shadow[v][1];
    }
    if (w.mask) pc_spu_voice_set(v, &w);
  }
  pc_spu_key_on(voices);
  k.key_shadow |= voices;
  k.pending_on &= ~voices;
  k.pending_off &= ~voices;
}
PC_R4_FN(SpuSetKeyOnWithAttr, PLACEHOLDER)

i32 SpuGetKeyStatus(u32 mask) {
  pc_snd_note(SND_SpuGetKeyStatus, static_cast<i32>(mask), 0, 0);
  if (mask == 0) return -1;
  const int v = std::countr_zero(mask);
  PcSpuVoiceState vs;
  pc_spu_voice_state(&vs, v);
  const bool keyed = (k.key_shadow >> v) & 1;
  const bool sounding = vs.level != 0;
  if (keyed) return sounding ? 1 : 3;
  return sounding ? 2 : 0;
}
PC_R4_FN(SpuGetKeyStatus, PLACEHOLDER)

i16 SsUtKeyOffV(i16 voice) {
  pc_snd_note(SND_SsUtKeyOffV, voice, 0, 0);
  if (voice < 0 || voice >= PC_SPU_VOICES) return -1;
  pc_snd_seq_util_off(voice);
  pc_snd_spu_key_off(1u << voice);
  return 0;
}
PC_R4_FN(SsUtKeyOffV, PLACEHOLDER)

i16 SsUtKeyOnV(i16 voice, i16 vab_id, i16 program, i16 tone, i16 note, i16 fine, i16 left, i16 right) {
  pc_snd_note4(SND_SsUtKeyOnV, voice, vab_id, program, tone);
  if (voice < 0 || voice > 23) return -1;
  PcSndTone t;
  if (!pc_snd_bank_tone(vab_id, program, tone, &t)) return -1;
  const i32 address = vag_address(vab_id, t.waveform);
  if (address < 0) return -1;
  if (pc_snd_seq_util_on(voice, &t, static_cast<u32>(address), note, fine, left, right) < 0) return -1;
  return voice;
}
PC_R4_FN(SsUtKeyOnV, PLACEHOLDER)

void func_80070974(i32 x) { pc_snd_note(SND_func_80070974, x, 0, 0); }
PC_R4_FN(func_80070974, 0x80070974)

i16 SsSeqOpen(u32 address, i16 vab_id) {
  pc_snd_note(SND_SsSeqOpen, static_cast<i32>(address), vab_id, 0);
  return static_cast<i16>(
      pc_snd_seq_open_sized(address, ram_offset_size(address), static_cast<u32>(static_cast<i32>(vab_id)), 1, 0));
}
PC_R4_FN(SsSeqOpen, PLACEHOLDER)

i16 SsSepOpen(u32 address, i16 vab_id, i16 sequences) {
  pc_snd_note(SND_SsSepOpen, static_cast<i32>(address), vab_id, sequences);
  return static_cast<i16>(pc_snd_seq_open_sized(address, ram_offset_size(address),
                                                static_cast<u32>(static_cast<i32>(vab_id)),
                                                static_cast<u32>(static_cast<i32>(sequences)), 1));
}
PC_R4_FN(SsSepOpen, PLACEHOLDER)

void SsSeqPlay(i16 access, i8 mode, i16 repeat) {
  pc_snd_note(SND_SsSeqPlay, access, mode, repeat);
  pc_seq::play(access, 0, mode, repeat);
}
PC_R4_FN(SsSeqPlay, PLACEHOLDER)

void SsSepPlay(i16 access, i16 sequence, i8 mode, i16 repeat) {
  pc_snd_note4(SND_SsSepPlay, access, sequence, mode, repeat);
  pc_seq::play(access, sequence, mode, repeat);
}
PC_R4_FN(SsSepPlay, PLACEHOLDER)

void SsSeqClose(i16 access) {
  pc_snd_note(SND_SsSeqClose, access, 0, 0);
  pc_seq::close(access);
}
PC_R4_FN(SsSeqClose, PLACEHOLDER)

void SsSepClose(i16 access) {
  pc_snd_note(SND_SsSepClose, access, 0, 0);
  pc_seq::close(access);
}
PC_R4_FN(SsSepClose, PLACEHOLDER)

void func_80070114(i16 access) {
  pc_snd_note(SND_func_80070114, access, 0, 0);
  if (!pc_snd_seq_open(access)) return;
  for (u32 s = 0; s < accesses[access].sequences; ++s) release_and_stop(access, static_cast<int>(s));
}
PC_R4_FN(func_80070114, 0x80070114)

void _SsSndPlay_8007013c(i16 access, i16 sequence) {
  pc_snd_note(SND__SsSndPlay_8007013c, access, sequence, 0);
  release_and_stop(access, sequence);
}
PC_R4_FN(_SsSndPlay_8007013c, 0x8007013C)

i16 SsIsEos(i16 access, i16 sequence) {
  pc_snd_note(SND_SsIsEos, access, sequence, 0);
  return static_cast<i16>(pc_snd_seq_playing(access, sequence));
}
PC_R4_FN(SsIsEos, PLACEHOLDER)

void func_80070634(i16 access, i16 left, i16 right) {
  pc_snd_note(SND_func_80070634, access, left, right);
  set_sequence_volume(access, 0, left, right);
}
PC_R4_FN(func_80070634, 0x80070634)

void func_80070694(i16 access, i16 sequence, i16 left, i16 right) {
  pc_snd_note4(SND_func_80070694, access, sequence, left, right);
  if (sequence < 0) return;
  set_sequence_volume(access, sequence, left, right);
}
PC_R4_FN(func_80070694, 0x80070694)

// VAB sound banks: the header is kept in a host slot, the body goes to sound
// RAM piece by piece as the data-pack reader hands it over.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/memory/fatal.h"
#include "console/memory/memory.h"
#include "console/memory/r4.h"
#include "console/sound/sndlib.h"
#include "console/sound/spu.h"

PcVabSlot vabs[PC_VAB_SLOTS];

namespace {

// Offsets of the published VAB layout.
constexpr u32 HEAD_FILE_SIZE = 12;
constexpr u32 HEAD_PROGRAMS = 18;
constexpr u32 HEAD_WAVEFORMS = 22;
constexpr u32 HEAD_MASTER_VOLUME = 24;
constexpr u32 HEAD_MASTER_PAN = 25;

constexpr u32 PROG_TONES = 0, PROG_VOLUME = 1, PROG_PAN = 4;
constexpr u32 TONE_PRIORITY = 0, TONE_MODE = 1, TONE_VOLUME = 2, TONE_PAN = 3, TONE_CENTRE = 4, TONE_FINE = 5,
              TONE_LOW = 6, TONE_HIGH = 7, TONE_BEND_DOWN = 12, TONE_BEND_UP = 13, TONE_ADSR1 = 16,
              TONE_ADSR2 = 18, TONE_WAVEFORM = 22;

bool id_ok(int id) { return id >= 0 && id < PC_VAB_SLOTS; }

void head_in_ram(const u8* header, u32 bytes) {
  if (!ps1_span_in_ram(header, bytes))
    ps1_fatal("%s: a head of %u bytes at host address %p is outside ps1ram", "SsVabOpenHeadSticky", bytes,
              static_cast<const void*>(header));
}

u32 round64(u32 n) { return (n + 63) & ~63u; }

}  // namespace

i16 SsVabOpenHeadSticky(u8* header, i16 vab_id, u32 sound_address) {
  pc_snd_note(SND_SsVabOpenHeadSticky, pc_snd_arg_address(header), vab_id, static_cast<i32>(sound_address));
  if (!id_ok(vab_id)) return -1;
  head_in_ram(header, VAB_HEAD_BYTES);
  const u32 file_size = rec_load<u32>(header, HEAD_FILE_SIZE);
  const u32 programs = rec_load<u16>(header, HEAD_PROGRAMS);
  const u32 waveforms = rec_load<u16>(header, HEAD_WAVEFORMS);
  if (file_size < VAB_HEAD_BYTES || std::memcmp(header, "pBAV", 4) != 0) return -1;
  if (programs == 0 || programs > PC_VAB_PROGRAMS || waveforms >= PC_VAB_WAVEFORMS) return -1;
  const u32 head_size = VAB_HEAD_FIXED + VAB_TONE_TABLE_BYTES * programs;
  if (file_size < head_size) return -1;
  head_in_ram(header, head_size);
  const u8* tones = header + VAB_HEAD_BYTES + PC_VAB_PROGRAMS * VAB_PROGRAM_BYTES;
  const u8* sizes = tones + VAB_TONE_TABLE_BYTES * programs;
  u32 units = 0;
  for (u32 i = 0; i < PC_VAB_WAVEFORMS; ++i) {
    const u32 n = rec_load<u16>(sizes, 2 * i);
    if ((i == 0 || i > waveforms) && n != 0) return -1;
    units += n;
  }
  const u32 body = units * 8;
  if (file_size != head_size + body) return -1;
  if (sound_address > 0x7FFFF || round64(body) > PC_SPU_RAM_SIZE - sound_address) return -1;
  PcVabSlot& s = vabs[vab_id];
  std::memcpy(s.sizes, sizes, sizeof s.sizes);
  std::memcpy(s.programs, header + VAB_HEAD_BYTES, sizeof s.programs);
  std::memset(s.tones, 0, sizeof s.tones);
  std::memcpy(s.tones, tones, VAB_TONE_TABLE_BYTES * programs);
  s.waveforms = static_cast<u16>(waveforms);
  s.program_count = static_cast<u16>(programs);
  s.master_volume = header[HEAD_MASTER_VOLUME];
  s.master_pan = header[HEAD_MASTER_PAN];
  s.open = 1;
  s.complete = 0;
  s.expected = body;
  s.written = 0;
  s.address = sound_address;
  return vab_id;
}
PC_R4_FN(SsVabOpenHeadSticky, PLACEHOLDER)

i16 SsVabTransBodyPartly(u8* chunk, i32 length, i16 vab_id) {
  pc_snd_note(SND_SsVabTransBodyPartly, pc_snd_arg_address(chunk), length, vab_id);
  if (!id_ok(vab_id)) return -1;
  PcVabSlot& s = vabs[vab_id];
  if (!s.open || s.complete || length <= 0) return -1;
  const u32 n = std::min(static_cast<u32>(length), s.expected);
  const bool last = n == s.expected;
  if (!ps1_span_in_ram(chunk, last ? round64(n) : n)) return -1;
  const u32 at = s.address + s.written;
  if (last) {
    if (pc_spu_dma_write(at, chunk, static_cast<u32>(length), n) < 0) return -1;
  } else if (pc_spu_write(at, chunk, n) < 0) {
    return -1;
  }
  s.written += n;
  s.expected -= n;
  if (s.expected) return -2;
  s.complete = 1;
  return vab_id;
}
PC_R4_FN(SsVabTransBodyPartly, PLACEHOLDER)

i16 SsVabTransCompleted(i16 mode) {
  pc_snd_note(SND_SsVabTransCompleted, mode, 0, 0);
  return 1;  // transfers finish at once
}
PC_R4_FN(SsVabTransCompleted, PLACEHOLDER)

void SsVabClose(i16 vab_id) {
  pc_snd_note(SND_SsVabClose, vab_id, 0, 0);
  if (!id_ok(vab_id)) return;
  PcVabSlot& s = vabs[vab_id];
  s.open = s.complete = s.expected = 0;
}
PC_R4_FN(SsVabClose, PLACEHOLDER)

u32 SsUtGetVagAddr(i16 vab_id, i16 waveform) {
  pc_snd_note(SND_SsUtGetVagAddr, vab_id, waveform, 0);
  return static_cast<u32>(vag_address(vab_id, waveform));
}
PC_R4_FN(SsUtGetVagAddr, PLACEHOLDER)

i32 vag_address(int vab_id, int waveform) {
  if (!id_ok(vab_id)) return -1;
  const PcVabSlot& s = vabs[vab_id];
  if (!s.open || waveform < 1 || waveform > s.waveforms) return -1;
  u32 units = 0;
  for (int i = 0; i < waveform; ++i) units += s.sizes[i];
  return static_cast<i32>(s.address + 8 * units);
}

int pc_snd_bank_tone(int vab_id, int program, int index, PcSndTone* out) {
  if (!id_ok(vab_id) || program < 0 || program >= PC_VAB_PROGRAMS || index < 0 || index >= PC_VAB_TONES) return 0;
  const PcVabSlot& s = vabs[vab_id];
  if (!s.open) return 0;
  const u8* prog = s.programs[program];
  if (std::min<int>(prog[PROG_TONES], PC_VAB_TONES) <= index) return 0;
  int ordinal = 0;
  for (int p = 0; p < program; ++p)
    if (s.programs[p][PROG_TONES]) ++ordinal;
  if (ordinal >= s.program_count) return 0;
  const u8* t = s.tones[ordinal] + VAB_TONE_BYTES * index;
  if (t[TONE_LOW] > t[TONE_HIGH] || t[TONE_HIGH] >= 128 || t[TONE_CENTRE] >= 128 || t[TONE_FINE] >= 128) return 0;
  if (!out) return 1;
  out->volume = t[TONE_VOLUME];
  out->pan = t[TONE_PAN];
  out->centre = t[TONE_CENTRE];
  out->fine = t[TONE_FINE];
  out->low = t[TONE_LOW];
  out->high = t[TONE_HIGH];
  out->bend_down = t[TONE_BEND_DOWN];
  out->bend_up = t[TONE_BEND_UP];
  out->program_volume = prog[PROG_VOLUME];
  out->program_pan = prog[PROG_PAN];
  out->master_volume = s.master_volume;
  out->master_pan = s.master_pan;
  out->adsr = rec_load<u16>(t, TONE_ADSR1) | static_cast<u32>(rec_load<u16>(t, TONE_ADSR2)) << 16;
  out->waveform = rec_load<i16>(t, TONE_WAVEFORM);
  out->priority = t[TONE_PRIORITY];
  out->mode = t[TONE_MODE];
  return 1;
}

int pc_snd_vab_open(int vab_id) { return id_ok(vab_id) && vabs[vab_id].open ? 1 : 0; }

u32 pc_snd_vab_remaining(int vab_id) {
  if (!id_ok(vab_id)) return 0;
  const PcVabSlot& s = vabs[vab_id];
  return s.open && !s.complete ? s.expected : 0;
}

void pc_snd_vab_reset() { std::memset(vabs, 0, sizeof vabs); }

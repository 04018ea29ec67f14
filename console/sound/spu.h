// The sound processor: 24 ADPCM voices with envelopes and volumes over 512 KiB
// of sound RAM, mixed with the CD input and the reverb into 44,100 Hz stereo.
#pragma once
#include <cstddef>

#include "console/memory/types.h"

inline constexpr u32 PC_SPU_RAM_SIZE = 0x80000;
inline constexpr int PC_SPU_VOICES = 24;
inline constexpr u32 PC_SPU_CD_RING_FRAMES = 18816;

alignas(64) extern u8 spu_ram[PC_SPU_RAM_SIZE];

// ADPCM block flags.
inline constexpr u8 PC_ADPCM_END = 0x01;
inline constexpr u8 PC_ADPCM_REPEAT = 0x02;
inline constexpr u8 PC_ADPCM_REPEAT_START = 0x04;

// Envelope phases.
enum : u32 { PC_ENV_OFF = 0, PC_ENV_ATTACK = 1, PC_ENV_DECAY = 2, PC_ENV_SUSTAIN = 3, PC_ENV_RELEASE = 4 };

struct PcSpuVoice {
  i16 vol_left, vol_right;  // as set; the mix sides do the work
  u16 pitch;                // 4096 = one sample per output frame
  u16 adsr1, adsr2;
  u32 start;
  u32 repeat;  // as set
  u32 current;
  u32 repeat_in_use;
  u32 counter;  // 1/4096 sample within the decoded block
  u8 flags;     // of the current block
  u32 active;
  u32 send;
  u32 send_latch;  // the send is taken at the next frame
  u32 env_phase;
  i32 env_level;    // 0..0x7FFF
  u32 env_counter;  // 15-bit fraction
  u32 end_reached;
  i32 hist1, hist2;  // ADPCM history: previous sample, the one before
  i16 buf[31];       // last three samples of the previous block, then the current 28
};

// What pc_spu_voice_set takes and pc_spu_voice_regs gives.
enum : u32 {
  PC_SPU_SET_VOLUME = 1u << 0,
  PC_SPU_SET_PITCH = 1u << 1,
  PC_SPU_SET_START = 1u << 2,
  PC_SPU_SET_REPEAT = 1u << 3,
  PC_SPU_SET_ADSR = 1u << 4,
  PC_SPU_SET_ALL = 31,
};
struct PcSpuVoiceAttr {
  u32 mask;
  i16 left;
  i16 right;
  u16 pitch;
  u16 adsr1;
  u16 adsr2;
  u32 start;
  u32 repeat;
};
static_assert(sizeof(PcSpuVoiceAttr) == 24);
static_assert(offsetof(PcSpuVoiceAttr, start) == 16);

struct PcSpuVoiceState {
  i32 level;
  u32 phase;
  u32 end_reached;
  u32 current;
  u32 repeat_in_use;
  u32 counter;
};

// One side of a volume: the register and what it has made of it so far.
struct PcSpuSide {
  u16 reg;
  i32 level;
  i32 counter;
};


using PcSpuKeyObserver = void (*)(int on, u32 mask);

int pc_spu_voice_set(int voice, const PcSpuVoiceAttr* attr);
void pc_spu_key_on(u32 mask);
void pc_spu_key_off(u32 mask);
i32 pc_spu_voice_step(int voice, i32 out[2]);
void pc_spu_render(i16* out, u32 frames);
void pc_spu_main_volume(u16 left, u16 right);
void pc_spu_mix_voice_volume(int voice, u16 left, u16 right);
void pc_spu_volume_level(int n, i32 out[2]);
int pc_spu_voice_regs(int voice, PcSpuVoiceAttr* out);
void pc_spu_voice_state(PcSpuVoiceState* out, int voice);
u32 pc_spu_voice_send_mask();

int pc_spu_read(u32 address, void* dst, u32 length);
int pc_spu_write(u32 address, const void* src, u32 length);
u32 pc_spu_dma_span(u32 n);
i32 pc_spu_dma_write(u32 address, const void* src, u32 source_length, u32 length);
u16 pc_spu_ram_get16(u32 address);
void pc_spu_ram_set16(u32 address, u16 value);
void pc_spu_ram_block(u32 address, u8 out[16]);
void pc_spu_ram_clear();

void pc_spu_reset();
void pc_spu_observe_keys(PcSpuKeyObserver fn);
// Test hook: while set, voice outputs come from pairs 0..23 and the reverb
// output lands in pair 24.
void pc_spu_mix_inject(i32 (*buffer)[2]);

// Decodes one 16-byte block into 28 samples; s1, s2 are the history. Returns the flags.
u8 pc_spu_adpcm_decode(const u8* block, i32* s1, i32* s2, i16* out);
void pc_spu_env_tick(PcSpuVoice* v);
void pc_spu_sweep_tick(PcSpuSide* side);

// CD input (filled from decoded XA audio).
u32 pc_spu_cd_input(const i16* frames, u32 count, i16 volume_left, i16 volume_right);
void pc_spu_cd_volume(i16 out[2]);
u32 pc_spu_cd_queued();

// The sound processor's reverb: its registers, the work area at the top of
// sound RAM and the half-rate reflection/comb/all-pass network.
#pragma once
#include <cstddef>

#include "console/memory/types.h"

inline constexpr int PC_REVERB_MODES = 10;
inline constexpr int PC_REVERB_TAPS = 39;

// Register indices of the block at 0x1C0-0x1FE, in console order.
enum PcReverbReg : int {
  RV_dAPF1, RV_dAPF2, RV_vIIR, RV_vCOMB1, RV_vCOMB2, RV_vCOMB3, RV_vCOMB4, RV_vWALL,
  RV_vAPF1, RV_vAPF2, RV_mLSAME, RV_mRSAME, RV_mLCOMB1, RV_mRCOMB1, RV_mLCOMB2, RV_mRCOMB2,
  RV_dLSAME, RV_dRSAME, RV_mLDIFF, RV_mRDIFF, RV_mLCOMB3, RV_mRCOMB3, RV_mLCOMB4, RV_mRCOMB4,
  RV_dLDIFF, RV_dRDIFF, RV_mLAPF1, RV_mRAPF1, RV_mLAPF2, RV_mRAPF2, RV_vLIN, RV_vRIN,
  RV_COUNT
};

// What pc_spu_reverb_get returns and pc_spu_reverb_set takes.
struct PcReverbSummary {
  u32 mode;
  i16 vol_left;
  i16 vol_right;
  u32 voice_mask;
  u32 write_enable;
};
static_assert(sizeof(PcReverbSummary) == 16);


using PcReverbRegObserver = void (*)(u32 reg, u32 value);

void pc_spu_reverb_reg_write(u32 reg, u32 value);
u16 pc_spu_reverb_reg_read(u32 reg);
int pc_spu_reverb_preset(u32 mode, u16 regs_out[RV_COUNT], u16* start_out);
void pc_spu_reverb_set(const PcReverbSummary* summary);
void pc_spu_reverb_get(PcReverbSummary* out);
void pc_spu_reverb_position(u32* base, u32* current, u32* count);
int pc_spu_reverb_active();
void pc_spu_reverb_voice(int voice, int on);
void pc_spu_reverb_reset();
void pc_spu_observe_reverb_regs(PcReverbRegObserver fn);
void pc_spu_reverb_frame(i32 left_in, i32 right_in, i32 out[2]);

// Stage overlay 0x07, its effects: the smoke emitters that release rising,
// swaying puffs, and the state routines of the expanding and the fading
// effect, shown only in the scene cue that wants them.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st07/st07.h"

namespace st07 {
namespace {

// Runs a two-level smoke effect and two short-lived effects tied to a scene cue. Emitters and
// puffs share kind 13 and are told apart by subtype: Stg_spawn_effect_0D makes an emitter (0),
// whose step routine counts down and releases a puff (1) at its own position.
// St07_effect_0D_dispatch picks the mode table by subtype and the routine by mode, so a routine
// ends its phase by raising the mode. The expanding and fading effects run on a signed life byte
// instead.
constexpr u8 kSmokeKind = 13;
constexpr u8 kKeptAcrossAreas = 0x20;  // enable byte bit 5
// The byte at kCounter has two uses: an emitter's countdown to its next puff, and a puff's
// brightness.
constexpr u32 kCounter = 0x0D, kLife = 0x0E;

ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
void mode_up(Ps1Address r) { head(r).mode = c_u8(head(r).mode + 1); }
// The low three random bits add 0 to 7, so a wait lasts 30 to 37 steps and neighbouring emitters
// drift out of phase.
i32 reload() { return 30 + (psyq_rand() & 7); }

// A smoke slot: flags 1, kind 13, spawn byte 13, kept across areas.
void smoke_slot(Ps1Address e, u8 subtype) {
  auto& h = head(e);
  h.flags = 1;
  h.kind = kSmokeKind;
  h.subtype = subtype;
  ps1_w8(e + 0x0C, kSmokeKind);
  h.enable = c_u8(h.enable | kKeptAcrossAreas);
}

// The puff's 16.16 steps are fractional constants truncated toward zero:
// 0.15 of a unit up and 0.1 of a unit of size a frame.
i32 rise(i32 y) { return c_sub(y, y > 9830 ? 9831 : 9830); }          // truncate(y - 9,830.4)
// The step depends on the sign of the result: 524288 + 6553.6 truncates to 530841, a step of 6553,
// but -10000 + 6553.6 truncates to -3446, a step of 6554.
i32 grow(i32 size) { return c_add(size, size >= -6553 ? 6553 : 6554); }  // truncate(size + 6,553.6)

void show_in_cue(Ps1Address e, bool on) {
  auto& h = head(e);
  h.flags = on ? c_u8(h.flags | 2) : c_u8(h.flags & ~2u);
}
u8 scene_cue() { return ps1_rec<SceneWork>(kSceneWorkAddr).cue; }

}  // namespace

i32 St07_effect_0D_dispatch(Ps1Address e) {
  const stg::Table modes{head(e).subtype != 0 ? 0x80106C30u : 0x80106C24u, 1};
  return stg::call(modes, head(e).mode, e, "stage 7 smoke mode table");
}

Ps1Address Stg_spawn_effect_0D(i32 x, i32 y, i32 z) {
  const Ps1Address e = func_80031618();
  // With no free slot the spawn is dropped and 0 returned.
  if (e == 0) return 0;
  smoke_slot(e, 0);
  ps1_store<i16>(e + 0x1C, c_s16(x));
  ps1_store<i16>(e + 0x1E, c_s16(y));
  ps1_store<i16>(e + 0x20, c_s16(z));
  return e;
}

i32 Stg_init_effect_delay(Ps1Address e) {
  mode_up(e);
  ps1_w8(e + kCounter, c_u8(reload()));
  return 0;
}

i32 Stg_step_effect_emitter(Ps1Address e) {
  // Needs a counter above 0, which the reload ensures; 0 would wrap to 255.
  const u8 left = c_u8(ps1_r8(e + kCounter) - 1);
  ps1_w8(e + kCounter, left);
  if (left != 0) return 0;
  if (const Ps1Address p = func_80031618()) {
    smoke_slot(p, 1);
    ps1_w32(p + 0x28, e);
    // Widens the emitter's 16-bit position to the puff's 16.16 one: 184 becomes 12058624.
    for (u32 a = 0; a < 3; ++a) ps1_store<i32>(p + 0x2C + 4 * a, c_sll(ps1_load<i16>(e + 0x1C + 2 * a), 16));
  }
  // Reloaded even when no slot was free, so a missed puff is skipped rather than retried on the
  // next step.
  ps1_w8(e + kCounter, c_u8(reload()));
  return 0;
}

i32 Stg_step_bobbing_effect(Ps1Address e) {
  auto& h = head(e);
  u8 counter = ps1_r8(e + kCounter);
  // From state 0 the counter climbs to 32, then falls; the 64th step reaches 0 and raises the
  // mode.
  if (h.state == 0) {
    counter = c_u8(counter + 1);
    if (counter == 32) h.state = 1;
  } else if (h.state == 1) {
    counter = c_u8(counter - 1);
    if (counter == 0) mode_up(e);
  }
  ps1_w8(e + kCounter, counter);
  const i32 y = rise(ps1_load<i32>(e + 0x30)), size = grow(ps1_load<i32>(e + 0x38));
  ps1_store<i32>(e + 0x30, y);
  ps1_store<i32>(e + 0x38, size);
  const i16 spin = c_s16(ps1_load<i16>(e + 0x3C) + 128);
  ps1_store<i16>(e + 0x3C, spin);
  const i16 phase = c_s16(ps1_load<i16>(e + 0x3E) + 137);
  ps1_store<i16>(e + 0x3E, phase);
  // A full sine of 4096 times 16 is 65536, so the sway is one unit either way around the stored x,
  // which itself stays unchanged. At 137 of 4096 a step, one swing takes about 30 steps.
  ps1_store<i16>(e + 0x1C, c_s16(c_sra(c_add(ps1_load<i32>(e + 0x2C), c_mul(16, rsin(phase))), 16)));
  ps1_store<i16>(e + 0x1E, c_s16(c_sra(y, 16)));
  ps1_store<i16>(e + 0x20, c_s16(c_sra(ps1_load<i32>(e + 0x34), 16)));
  ps1_store<i16>(e + 0x24, c_s16(c_sra(size, 16)));
  ps1_store<i16>(e + 0x26, c_s8(spin >> 8));
  // Copies the counter into the three low bytes; at its peak of 32 the word is 0x2E202020, with no
  // carry between bytes.
  ps1_w32(e + 0x18, 0x2E000000u + counter * 0x010101u);
  return 0;
}

i32 Stg_init_bobbing_effect(Ps1Address e) {
  auto& h = head(e);
  h.flags = c_u8(h.flags | 0x22);
  ps1_w8(e + kCounter, 0);
  ps1_w32(e + 0x14, 0x3D48002E);
  mode_up(e);
  ps1_w8(e + 0x23, 0);
  ps1_store<i32>(e + 0x38, 8 << 16);
  ps1_store<i16>(e + 0x3C, 0);
  ps1_w8(e + 0x22, c_u8(32 + 32 * (psyq_rand() & 3)));
  ps1_store<i16>(e + 0x26, 0);
  // Takes the first step at once, so the 16-bit position and size are filled in before the init
  // returns.
  return Stg_step_bobbing_effect(e);
}

i32 St07_defer_record_48_free_4CD4(Ps1Address e) {
  func_80031988(e);
  return 0;
}
i32 St07_defer_record_48_free_4DF0(Ps1Address e) {
  func_80031988(e);
  return 0;
}

i32 Stg_step_expanding_effect(Ps1Address e) {
  show_in_cue(e, scene_cue() == 1);
  const i32 c = c_s8(ps1_r8(e + kLife));
  // The free waits for the frame's end, so the step below still runs.
  if (c <= 0) func_80031988(e);
  if (c == 5 || c == 10 || c == 15) ps1_w8(e + 0x22, c_u8(ps1_r8(e + 0x22) + 32));
  ps1_w8(e + kLife, c_u8(c - 1));
  // Integer division makes the motion slow down with age: at life 12 it rises 5 and grows 3, at
  // life 2 it rises 1 and grows 1.
  ps1_store<i16>(e + 0x1E, c_s16(ps1_load<i16>(e + 0x1E) - (c / 3 + 1)));
  ps1_store<i16>(e + 0x24, c_s16(ps1_load<i16>(e + 0x24) + (c / 6 + 1)));
  return 0;
}

i32 Stg_step_fading_effect(Ps1Address e) {
  show_in_cue(e, scene_cue() == 3 && ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record > 0);
  const i32 b = c_s8(ps1_r8(e + kLife));
  if (b <= 0) func_80031988(e);
  // Each of the three low bytes has to hold at least 2, or the subtraction borrows from the byte
  // above.
  ps1_w32(e + 0x18, ps1_r32(e + 0x18) - 0x020202u);
  ps1_w8(e + kLife, c_u8(b - 1));
  ps1_store<i16>(e + 0x1E, c_s16(ps1_load<i16>(e + 0x1E) - (b <= 16 ? 2 : 1)));
  return 0;
}

}  // namespace st07

PC_R4_OVL(st07, Stg_step_expanding_effect, 0x801047E0)
PC_R4_OVL(st07, Stg_step_fading_effect, 0x801049F4)
PC_R4_OVL(st07, Stg_init_bobbing_effect, 0x80104AB4)
PC_R4_OVL(st07, Stg_step_bobbing_effect, 0x80104B34)
PC_R4_OVL(st07, St07_defer_record_48_free_4CD4, 0x80104CD4)
PC_R4_OVL(st07, Stg_init_effect_delay, 0x80104CF4)
PC_R4_OVL(st07, Stg_step_effect_emitter, 0x80104D34)
PC_R4_OVL(st07, St07_defer_record_48_free_4DF0, 0x80104DF0)
PC_R4_OVL(st07, St07_effect_0D_dispatch, 0x80104E10)
PC_R4_OVL(st07, Stg_spawn_effect_0D, 0x80104E7C)

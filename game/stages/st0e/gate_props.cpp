// Stage overlay 0x0E: the ruin gate's props. The post swings when struck and
// falls over on its last hit, changing the passage tile; the board tilts
// when the player walks up to its front; the block bursts into a square of
// effects and lets the scene actor fall; the hint lights blink until their
// flag is set; the three switches glow and hum until theirs is, and with all
// three set the gate tile opens; the pickup pieces drop, count up through
// their flags and show one of three messages.
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/lifts.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st0e/ruin_gate.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
namespace {

using namespace stg::foe;

// Sets up and steps the props around the ruin gate, each routine working on the record whose
// address it is given. A mode byte, and often a state byte below it, picks the next routine from
// this overlay's address tables. The post and the pickups hand the address of their hit word to
// func_800341BC, read the word on a later step and clear it themselves. Lights and switches meet
// only through three story flags, while post, board and switches change the map by swapping tile
// lists. kLocalPoint is one scratch buffer for all of them, so its content lasts only until the
// next use.
constexpr Ps1Address kPropRoutines = 0x80110498, kPropTable = 0x80110604, kPickupModes = 0x8011052C;
constexpr Ps1Address kSwitchEntrySaves = 0x80110CF4, kSwitchVertexSaves = 0x80110F42, kSwitchOpenKey = 0x80110698;
constexpr Ps1Address kStageTiles = 0x8015C000;
constexpr Ps1Address kLocalPoint = kGameLocalsAddr + 0xF48;  // 8 bytes: three i16
constexpr i32 kSoundHit = 160, kSoundPostFalls = 263, kSoundBlockBursts = 276;
constexpr u32 kFlagSwitchesSaved = 0x62D;
constexpr u32 kSwitchEntries = 16, kSwitchVertices = 25;
// Class-0x60 words of the post, board and pickups.
constexpr u32 kSwing = 0x4C, kPropHit = 0xD4, kHitSource = 0xDC, kNearPoint = 0xCC, kTurnSpeed = 0xF4,
              kSwingDir = 0xFA, kVolumesOn = 0xFB, kPickupMessage = 0xDC;
// Class-0xE0 words of the lights and switches.
constexpr u32 kPropMatrix = 0x18, kLightAngles = 0x2C, kLightFlag = 0x34, kGate = 0x34, kPropPos = 0x38,
              kPropColour = 0x40, kSwitchTile = 0x44, kSwitchOpenList = 0x2C;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
void sound_at(Ps1Address point, i32 id) { func_8001A050(id, point); }
void point(i32 x, i32 y, i32 z) {
  // Coordinates are cut to 16 bits and the fourth halfword is zeroed, filling the 8 bytes. Pass
  // the point on before calling this again, since the next call overwrites it.
  const i16 p[4] = {c_s16(x), c_s16(y), c_s16(z), 0};
  std::memcpy(ps1_to_host(kLocalPoint), p, 8);
}
// The tile under the point, in rectangle `row` of the stage's grid, takes part
// list `list`.
void swap_tile(u32 row, i32 x, i32 y, i32 z, u32 list) {
  point(x, y, z);
  const i32 tile = Map_tile_in_stage_rect(row, kLocalPoint);
  // MENDED: outside the rectangle the lookup answers 0 and on a terrain cell
  // a negative number; swapping either changed tile 0's list or wrote past the
  // tiles. Only a placed tile is swapped.
  if (tile < 1) return;
  Stage_idx_swap_node(tile, list);
}
// Six bytes are three halfwords, so the copy ends at +0xB2 and leaves the word at +0xB4, which the
// set-ups write, untouched.
void copy_pos(Ps1Address r) { std::memcpy(ps1_to_host(r + 0xAC), ps1_to_host(r + 0x14), 6); }
// The class-0x60 matrix +0x8C from the angles, unit scale.
void matrix_yxz(Ps1Address r) { RotMatrixYXZ(&ps1_rec<GteVectorShort>(r + 0x54), &ps1_rec<GteMatrix>(r + 0x8C)); }
// The class-0xE0 rotation (the nine entries only) from three angles.
void prop_rotation(Ps1Address r, i16 ax, i16 ay, i16 az, i32 scale) {
  const GteVectorShort a{ax, ay, az, 0};
  GteMatrix m{};
  RotMatrixYXZ(&a, &m);
  // 4096 is 1.0 in this fixed point, so scaling by it would change nothing; the lights pass 512,
  // an eighth.
  if (scale != 4096) {
    GteVectorLong s{scale, scale, scale, 0};
    ScaleMatrix(&m, &s);
  }
  // Only the nine halfwords are copied, 18 bytes from +0x18 to +0x2A. A whole matrix with its
  // translation would run over the light angles at +0x2C and the flag or gate word at +0x34.
  std::memcpy(ps1_to_host(r + kPropMatrix), m.m, sizeof m.m);
}
void save_angles(Ps1Address r) { std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 8); }
void save_position(Ps1Address r) {
  // Both forms of the position are kept: the halfwords at +0x14 go to +0x2C and the 32-bit words
  // at +0x1C go to +0x34. The second copy ends at +0x44, just before the velocity. Call this
  // before the record moves, or the old position is lost.
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
}
// Post hits: the side the hit came from, 0 the front.
u32 hit_side(Ps1Address r) {
  // Results from 0 to 4095 give side 0 and 4096 gives 1. The cast comes before the shift, so a
  // negative result turns into a large number and does not count as the front.
  return static_cast<u32>(func_80031F84(r + 0x14, r + kHitSource, yaw(r), 0)) >> 12;
}
void post_near_entry(Ps1Address r, i32 rise) {
  std::memcpy(ps1_to_host(r + kNearPoint), ps1_to_host(r + 0x14), 6);
  // Heights grow downwards, so subtracting the rise puts the point above the post's foot.
  set_h(r, kNearPoint + 2, c_sub(h(r, 0x16), rise));
  func_800341BC(r + kNearPoint, 120, 0, 0x8000, b(r, 1), r + kPropHit, 0x4080000, 0x800000, 128);
}

}  // namespace

// ---- the post ----

i32 St0e_init_hurtable_marker_object(Ps1Address r) {
  copy_pos(r);
  or_b(r, 0, 6);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  // The twelve cleared bytes reach from +0x44 to +0x50, so they also zero the swing speed at
  // +0x4C.
  std::memset(ps1_to_host(r + 0x44), 0, 12);
  func_8002F9C4(r, r + kRecSubtype);
  matrix_yxz(r);
  set_b(r, kRecMode, 1);
  set_w(r, 0xB4, 0x808080);
  // One point is enough: a front hit with damage 1 brings it to 0 and the post falls, while a hit
  // from another side leaves it at 1 and the post swings.
  set_h(r, 0x6E, 1);
  set_w(r, 0x78, 0);
  set_b(r, kVolumesOn, 1);
  // The yaw tells the two placements apart. The fall swaps the same two points again, 0x31802
  // becoming 0x30802 and 0x31702 becoming 0x30702, so coordinates must change in both places.
  if (yaw(r) == 0)
    swap_tile(1, -2816, -385, -3328, 0x31802);
  else
    swap_tile(1, -6912, -385, -4352, 0x31702);
  set_w(r, kPropHit, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_init_hurtable_marker_object, 0x80107C94)

i32 Stg_step_velmora_hit_reaction_and_markers(Ps1Address r) {
  const u32 hit = w(r, kPropHit), damage = hit & 0xFFFFFF;
  // With this bit set the damage is not looked at: from the front the post goes straight to its
  // fall, from another side nothing happens.
  if (hit & 0x20000000) {
    if (hit_side(r) == 0) enter(r, 1);
  } else if (damage != 0) {
    sound_at(r + 0x14, kSoundHit);
    if (hit_side(r) == 0) set_h(r, 0x6E, c_sub(h(r, 0x6E), static_cast<i32>(damage)));
    if (h(r, 0x6E) > 0) {
      // A hit while it swings starts the swing again from rest.
      enter(r, 2);
      set_b(r, kSwingDir, 0);
      set_h(r, kSwing, 5);
      set_h(r, kTurnSpeed, 0);
      set_h(r, 0x54, 0);
      set_h(r, 0x5C, 0);
    } else {
      enter(r, 1);
      set_h(r, kSwing, 0);
    }
  }
  // The state routine runs before the matrix and the position copy, so both show this step's
  // angle.
  stg::call({kPropRoutines + 4 * 18, 1}, state(r), r, "post state table");
  matrix_yxz(r);
  copy_pos(r);
  func_80051B68(r, 1, -1, 0);
  // The fall clears this byte, so a fallen post no longer enters its two points, 120 and 360 above
  // its foot, and draws no further hits through them.
  if (b(r, kVolumesOn) != 0) {
    post_near_entry(r, 120);
    post_near_entry(r, 360);
  }
  // Cleared last, so one hit is acted on once. Only what is written after this point is seen by
  // the next step.
  set_w(r, kPropHit, 0);
  return 0;
}
PC_R4_OVL(st0e, Stg_step_velmora_hit_reaction_and_markers, 0x80107DE0)

i32 St0e_idle_spinning_object_0(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_spinning_object_0, 0x801080A4)

i32 Stg_reset_velmora_spinning_object(Ps1Address r) {
  if (h(r, 0x54) == 3072) return 0;
  // The fall gains 10 a step. From rest at angle 0 it has turned 10, 30, 60 and so on: 910 after
  // 13 steps, leaving 3186, and 1050 after 14, leaving 3046, which is past 3072 and ends it.
  set_h(r, kSwing, h(r, kSwing) - 10);
  set_h(r, 0x54, c_angle(c_add(h(r, 0x54), h(r, kSwing))));
  if (h(r, 0x54) >= 3072) return 0;
  // The subtype must be written before func_8002F9C4, which is given its address. The angle goes
  // back to 0 because subtype 8 stands for the fallen post without any turn.
  set_b(r, kRecSubtype, 8);
  set_h(r, 0x54, 0);
  func_8002F9C4(r, r + kRecSubtype);
  enter(r, 0);
  set_b(r, kVolumesOn, 0);
  sound_at(r + 0x14, kSoundPostFalls);
  if (yaw(r) != 0)
    swap_tile(1, -6912, -385, -4352, 0x30702);
  else
    swap_tile(1, -2816, -385, -3328, 0x30802);
  return 0;
}
PC_R4_OVL(st0e, Stg_reset_velmora_spinning_object, 0x801080AC)

i32 St0e_step_hit_swing_decay(Ps1Address r) {
  // MENDED: the speed is pulled against the way the post swings (down while
  // the direction byte is 0, from the starting 5); with the sign as written the
  // post spins up for some 8,000 frames. Each half swing then comes back to
  // angle 0 one step slower, until two turns differ by 2 or less.
  set_h(r, kSwing, h(r, kSwing) + (b(r, kSwingDir) == 0 ? -1 : 1));
  const i32 before = h(r, 0x54);
  const i32 now = c_angle(c_sub(before, h(r, kSwing)));
  set_h(r, 0x54, now);
  // In step 0 a half swing ends when the angle is exactly 0. In other steps it ends on a jump of
  // more than 2048, which is the angle wrapping through 0. A swing started at 5 runs at 4, 3, 2,
  // 1, 0, -1, -2, -3, -4, which adds up to 0, so the first turn comes on the ninth step.
  const bool turns = step(r) == 0 ? now == 0 : (now > before ? now - before : before - now) > 2048;
  if (!turns) return 0;
  set_b(r, kSwingDir, b(r, kSwingDir) ^ 1);
  const i32 d = h(r, kSwing) - h(r, kTurnSpeed);
  // From a start of 5 the turns come at speeds -4, 3, -2, 1 and 0. The differences are -4, 7, -5,
  // 3 and -1, so the fifth turn puts the post back to rest.
  if (d >= -2 && d <= 2) {
    enter(r, 0);
    set_h(r, 0x54, 0);
  } else {
    set_h(r, kTurnSpeed, h(r, kSwing));
  }
  return 0;
}
PC_R4_OVL(st0e, St0e_step_hit_swing_decay, 0x801081AC)

// ---- the board ----

i32 St0e_step_and_build_rotation(Ps1Address r) {
  stg::call({kPropRoutines + 4 * 21, 1}, b(r, kRecMode), r, "board mode table");
  matrix_yxz(r);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_and_build_rotation, 0x801082D8)

i32 St0e_init_tilting_object(Ps1Address r) {
  or_b(r, 0, 6);
  copy_pos(r);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  std::memset(ps1_to_host(r + 0x44), 0, 12);
  func_8002F9C4(r, r + kRecSubtype);
  set_w(r, 0xB4, 0x2C808080);
  ps1_w16(r + kRecMode, 1);  // mode 1, state 0
  // Bytes +0x0D and +0x0E belong to the set-up only here; the board's shown states read neither,
  // but they do read +0x0C.
  set_b(r, 0x0D, 40);
  set_b(r, 0x0E, 120);
  return 0;
}
PC_R4_OVL(st0e, St0e_init_tilting_object, 0x8010834C)

i32 St0e_dispatch_mode_saving_rotation(Ps1Address r) {
  // The angles are saved before the state routine tilts the board, so +0x5C holds the previous
  // step's tilt.
  save_angles(r);
  return stg::call({kPropRoutines + 4 * 24, 1}, state(r), r, "board state table");
}
PC_R4_OVL(st0e, St0e_dispatch_mode_saving_rotation, 0x801083EC)

i32 St0e_wait_player_ahead_and_set_tile(Ps1Address r) {
  if (Actor_position_distance(r, kPlayerRecordAddr) >= 900) return 0;
  // Being within 900 is not enough: the bearing window is centred a quarter turn, 1024, from the
  // board's yaw, and the player's own yaw is tested too. Leaving state 0 right after makes the
  // tile swap happen once.
  if (Bearing_in_opposed_windows_vec(r + 0x1C, c_add(yaw(r), 1024), 256, kPlayerPosFx, h(kPlayerYaw, 0), 2048) == 0)
    return 0;
  set_b(r, kRecState, 1);
  if (b(r, 0x0C) != 0)
    swap_tile(2, -5888, -683, -8960, 0x60402);
  else
    swap_tile(2, -2304, -299, -8960, 0x60302);
  return 0;
}
PC_R4_OVL(st0e, St0e_wait_player_ahead_and_set_tile, 0x80108448)

i32 St0e_step_tilt_z_to_C00(Ps1Address r) {
  // From 0 the tilt goes to 4016, 3936 and so on. Twelve steps give 3136 and the thirteenth 3056,
  // which is set back to exactly 3072, three quarters of a turn, before state 2 holds it.
  set_h(r, 0x58, c_angle(h(r, 0x58) - 80));
  if (h(r, 0x58) > 3072) return 0;
  set_h(r, 0x58, 3072);
  set_b(r, kRecState, 2);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_tilt_z_to_C00, 0x80108540)

i32 St0e_idle_tile_tilt_2(Ps1Address) { return 0; }
PC_R4_OVL(st0e, St0e_idle_tile_tilt_2, 0x80108574)

// ---- the stacked billboards ----

i32 St0e_step_object_save_prev_state(Ps1Address r) {
  save_position(r);
  save_angles(r);
  return stg::call({kPropRoutines + 4 * 3, 1}, b(r, kRecMode), r, "object mode table");
}
PC_R4_OVL(st0e, St0e_step_object_save_prev_state, 0x801077E8)

i32 St0e_init_stacked_billboards(Ps1Address r) {
  or_b(r, 0, 6);
  copy_pos(r);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  std::memset(ps1_to_host(r + 0x44), 0, 12);
  func_8002F9C4(r, 0);
  matrix_yxz(r);
  set_b(r, kRecMode, 1);
  set_w(r, 0xB4, 0x808080);
  set_w(r, 0x78, 0);
  // The hit count at +0x6E comes from byte 8 of the kind's parameter row, unlike the post, whose
  // count is fixed at 1.
  const Ps1Address row = kind_param_row(kKindParamTable60, b(r, 2), 0);
  set_b(r, 0x73, ps1_r8(row + 10));
  set_h(r, 0x6E, ps1_r8(row + 8));
  set_w(r, kPropHit, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_init_stacked_billboards, 0x801078A8)

i32 St0e_step_object_kind_save_prev_pos(Ps1Address r) {
  save_position(r);
  save_angles(r);
  stg::call({kPropRoutines + 4 * 6, 0}, b(r, kRecSubtype), r, "object subtype table");
  // The hit word is cleared after the subtype routine, which therefore still sees this step's hit.
  set_w(r, kPropHit, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_object_kind_save_prev_pos, 0x80107BB4)

// ---- the pickup pieces ----

i32 St0e_run_velmora_interaction_prompt(Ps1Address r) {
  save_position(r);
  return stg::call({kPickupModes, 1}, b(r, kRecMode), r, "pickup mode table");
}
PC_R4_OVL(st0e, St0e_run_velmora_interaction_prompt, 0x80108CB4)

i32 St0e_init_velmora_interaction_prompt(Ps1Address r) {
  or_b(r, 0, 2);
  set_b(r, kRecMode, b(r, kRecMode) + 1);
  set_w(r, 0x88, 0x3DC8000B);
  set_w(r, 0x8C, 0x2C808080);
  set_h(r, 0x58, 0);
  ps1_w16(r + 0x96, 0xC0A0);
  ps1_w16(r + 0x98, 0x0018);
  // The piece starts with velocity -40, -80, -40. Each step of the drop moves it first and then
  // adds 12 to the vertical speed, so it rises 308 in seven steps (80, 68, 56, 44, 32, 20, 8)
  // before coming down.
  set_h(r, 0x44, -40);
  set_h(r, 0x46, -80);
  set_h(r, 0x48, -40);
  std::memset(ps1_to_host(r + 0x54), 0, 6);
  std::memcpy(ps1_to_host(r + 0x90), ps1_to_host(r + 0x14), 4);
  std::memcpy(ps1_to_host(r + 0x94), ps1_to_host(r + 0x18), 2);
  set_h(r, 0x4E, 12);
  set_h(r, 0x6E, 1);
  set_w(r, 0x78, 0);
  set_w(r, kPropHit, 0);
  // Subtype 0 starts in state 1, already at rest; any other subtype starts in state 0 and drops.
  set_b(r, kRecState, b(r, kRecSubtype) == 0 ? 1 : 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_init_velmora_interaction_prompt, 0x80108D30)

i32 Stg_step_velmora_interaction_prompt(Ps1Address r) {
  // Without a hit the piece moves and enters its point again, and the hit word is cleared. Once
  // hit, the word is left set, so the next step comes to the lower half again and can go from step
  // 0 to step 1.
  if (w(r, kPropHit) == 0) {
    if (state(r) == 0) {
      for (u32 a = 0; a < 3; ++a) {
        const i32 v = c_add(h(r, 0x14 + 2 * a), h(r, 0x44 + 2 * a));
        set_h(r, 0x14 + 2 * a, v);
        // The 32-bit position carries the whole part in its upper half, so it has to be rewritten
        // with the halfword or the two forms would differ.
        set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
      }
      set_h(r, 0x46, c_add(h(r, 0x46), 12));
      if (h(r, 0x16) >= 0) {
        set_b(r, kRecState, 1);
        // Zero or more is below the resting height, so the piece is put back to -16 in both forms
        // of the position.
        set_h(r, 0x16, -16);
        set_w(r, 0x20, static_cast<u32>(c_sll(-16, 16)));
      }
    }
    std::memcpy(ps1_to_host(r + 0x90), ps1_to_host(r + 0x14), 4);
    std::memcpy(ps1_to_host(r + 0x94), ps1_to_host(r + 0x18), 2);
    std::memcpy(ps1_to_host(r + kNearPoint), ps1_to_host(r + 0x14), 6);
    set_h(r, kNearPoint + 2, c_sub(h(r, 0x16), 32));
    func_800341BC(r + kNearPoint, 32, 0, 0xA000, b(r, 1), r + kPropHit, 0x4080000, 0, 128);
    set_w(r, kPropHit, 0);
    return 0;
  }
  switch (b(r, 0x0C)) {
    case 1: func_8001DA8C(0x52F); break;
    case 2: func_8001DA8C(0x52E); break;
    case 3: func_8001DA8C(0x530); break;
    default: break;
  }
  if (step(r) == 0) {
    constexpr u32 kCounts[3] = {0x609, 0x60A, 0x60B};
    constexpr u8 kMessages[3] = {11, 12, 13};
    set_b(r, kPickupMessage, 0);
    // The first clear flag is raised and the loop stops, so one pickup counts once: the first
    // shows message 11, the second 12, the third 13.
    for (u32 i = 0; i < 3; ++i)
      if (!flag(kCounts[i])) {
        func_8001DA8C(kCounts[i]);
        set_b(r, kPickupMessage, kMessages[i]);
        break;
      }
    set_step(r, 1);
  } else if (step(r) == 1) {
    // MENDED: with the three count flags set no message is kept: no window is
    // closed and none opens.
    if (b(r, kPickupMessage) != 0) {
      Moji_work_stop_all();
      func_80053A08(4, b(r, kPickupMessage));
    }
    set_b(r, kRecMode, b(r, kRecMode) + 1);
  }
  return 0;
}
PC_R4_OVL(st0e, Stg_step_velmora_interaction_prompt, 0x80108E00)

// ---- the block ----

i32 Stg_spawn_burst_square_and_finish(Ps1Address r) {
  // Byte +0x0D is a delay in steps; the block bursts on the step that finds it at 0.
  if (b(r, 0x0D) != 0) {
    set_b(r, 0x0D, b(r, 0x0D) - 1);
    if (b(r, 0) & 3) func_80051B68(r, 5, -1, 0);
    return 0;
  }
  struct Ray {
    i32 dx, dz, type;
  };
  // Four rays from the block's corner, each of four bursts.
  static constexpr Ray kRays[16] = {
      {-62, -62, 4}, {-124, -124, 5}, {-186, -124, 6}, {-248, -124, 6}, {62, 62, 6},     {124, 124, 5},
      {186, 124, 4}, {248, 124, 6},   {-62, 62, 5},    {-124, 124, 6},  {-186, 124, 6}, {-248, 124, 4},
      {62, -62, 6},  {124, -124, 4},  {186, -124, 5},  {248, -124, 4}};
  // The origin is read once, with the height 769 above the block's own. The offsets in z stop at
  // 124 while those in x go on to 248, so the bursts span 496 by 248.
  const i32 x = h(r, kPropPos), y = c_sub(h(r, kPropPos + 2), 769), z = h(r, kPropPos + 4);
  for (const Ray& ray : kRays) {
    point(c_add(x, ray.dx), y, c_add(z, ray.dz));
    Stg_fx_spawn_radial_burst(0, ray.type, 1, static_cast<i32>(kLocalPoint));
  }
  stg::burst_object_give_way(r);
  return 0;
}
PC_R4_OVL(st0e, Stg_spawn_burst_square_and_finish, 0x8010AE2C)

// ---- the hint lights ----

namespace {
u16 light_flag(Ps1Address r) { return ps1_r16(r + kLightFlag); }
u32 lit_colour(Ps1Address r) {
  switch (b(r, 5)) {
    case 0: return 0x2C108010;
    case 1: return 0x2C108080;
    default: return 0x2C101080;
  }
}
}  // namespace

i32 St0e_init_eighth_scale_actor(Ps1Address r) {
  or_b(r, 0, 6);
  prop_rotation(r, 0, 0, 0, 4096);
  // These twelve bytes reach +0x38 and so clear the flag number at +0x34 as well, which is why it
  // is stored further down.
  std::memset(ps1_to_host(r + kLightAngles), 0, 12);
  func_8002F9C4(r, 0);
  set_b(r, kRecMode, 1);
  set_w(r, kPropColour, 0x2C808080);
  // Lights and switches number the flags differently: light byte 0 means kFlagSwitchOther, 1 means
  // kFlagSwitch2 and the rest kFlagSwitch1, whereas switch subtype 1 owns kFlagSwitch1.
  ps1_w16(r + kLightFlag, b(r, 5) == 0 ? kFlagSwitchOther : b(r, 5) == 1 ? kFlagSwitch2 : kFlagSwitch1);
  return St0e_step_eighth_scale_actor(r);
}
PC_R4_OVL(st0e, St0e_init_eighth_scale_actor, 0x8010BCDC)

i32 St0e_step_eighth_scale_actor(Ps1Address r) {
  stg::call({kPropTable + 4 * 46, 1}, state(r), r, "light state table");
  prop_rotation(r, h(r, kLightAngles), h(r, kLightAngles + 2), h(r, kLightAngles + 4), 512);
  return 0;
}
PC_R4_OVL(st0e, St0e_step_eighth_scale_actor, 0x8010BD90)

i32 Stg_step_velmora_flagged_colour_pulse(Ps1Address r) {
  if (flag(light_flag(r))) {
    set_b(r, kRecState, 1);
    set_w(r, kPropColour, lit_colour(r));
    return 0;
  }
  // The blink is uneven: the lit colour stays for 3 steps, the one that sets it and two of
  // countdown, and the plain colour for 129.
  if (b(r, 0x0B) != 0) {
    set_b(r, 0x0B, b(r, 0x0B) - 1);
  } else if (step(r) == 1) {
    set_w(r, kPropColour, 0x2C808080);
    set_step(r, 0);
    set_b(r, 0x0B, 128);
  } else {
    set_w(r, kPropColour, lit_colour(r));
    set_step(r, 1);
    set_b(r, 0x0B, 2);
  }
  return 0;
}
PC_R4_OVL(st0e, Stg_step_velmora_flagged_colour_pulse, 0x8010BE24)

i32 St0e_reset_when_flag_clear(Ps1Address r) {
  if (flag(light_flag(r))) return 0;
  // A zero timer lets the blink change colour on its next step instead of waiting out an old
  // count.
  set_b(r, 0x0B, 0);
  set_b(r, kRecState, 0);
  return 0;
}
PC_R4_OVL(st0e, St0e_reset_when_flag_clear, 0x8010BF34)

// ---- the switches ----

namespace {
// Each subtype has a block of 16 entries of 8 bytes, 128 in all, so subtype 2 starts 256 past the
// base. The vertex blocks are 50 bytes apart.
Ps1Address entry_save(Ps1Address r) { return kSwitchEntrySaves + 8 * kSwitchEntries * b(r, kRecSubtype); }
Ps1Address vertex_save(Ps1Address r) { return kSwitchVertexSaves + 2 * kSwitchVertices * b(r, kRecSubtype); }
Ps1Address model(Ps1Address r) { return w(r, 0x14); }
// The second halfword of vertex i of the model's near mesh.
u8* vertex_y(Ps1Address r, u32 i) { return Model_secondary_table_entry(model(r), i) + 2; }
bool all_switches() { return flag(kFlagSwitch1) && flag(kFlagSwitch2) && flag(kFlagSwitchOther); }
}  // namespace

i32 Stg_init_flagged_model_effect(Ps1Address r) {
  or_b(r, 0, 6);
  set_w(r, 0x30, 1024);
  set_w(r, kGate, 0);
  func_8002F9C4(r, r + kRecSubtype);
  set_w(r, kPropColour, 0x02808080);
  // The step routine shifts the model's entries, so on a later set-up the saved ones are put back
  // first; otherwise shifted values would be saved as the originals.
  if (flag(kFlagSwitchesSaved))
    for (u32 i = 0; i < kSwitchEntries; ++i) Model_table_entry_set(model(r), 0x10000 + i, entry_save(r) + 8 * i);
  // This needs subtype 3 to be set up last the first time: raised earlier, the flag would make the
  // others restore from blocks not yet filled.
  if (b(r, kRecSubtype) == 3) func_8001DA8C(kFlagSwitchesSaved);
  for (u32 i = 0; i < kSwitchEntries; ++i)
    std::memcpy(ps1_to_host(entry_save(r) + 8 * i), Model_table_entry(model(r), 0x10000 + i), 8);
  for (u32 i = 0; i < kSwitchVertices; ++i) std::memcpy(ps1_to_host(vertex_save(r) + 2 * i), vertex_y(r, i), 2);
  // The step byte serves as the scroll counter here and starts at 0, 16 or 32 for subtypes 1, 2
  // and 3.
  set_b(r, kRecStep, c_mul(b(r, kRecSubtype) - 1, 16));
  const i32 tile = Map_cell_tile(r + kPropPos);
  set_w(r, kSwitchTile, static_cast<u32>(tile));
  // Tile records are 12 bytes long and the word at +8 is kept: tile 5 is read at 0x8015C000 + 60 +
  // 8 = 0x8015C044.
  set_w(r, 0x0C, ps1_r32(static_cast<u32>(c_add(static_cast<i32>(kStageTiles), c_mul(tile, 12))) + 8));
  set_w(r, kSwitchOpenList, func_8003AC24(ps1_r32(kSwitchOpenKey)));
  set_b(r, 0x0B, 0);
  ps1_w16(r + kRecMode, 1);  // mode 1, state 0
  return 0;
}
PC_R4_OVL(st0e, Stg_init_flagged_model_effect, 0x8010BFB4)

i32 Stg_step_flagged_model_effect(Ps1Address r) {
  const u8 subtype = b(r, kRecSubtype);
  const u32 own = subtype == 1 ? kFlagSwitch1 : subtype == 2 ? kFlagSwitch2 : kFlagSwitchOther;
  const i32 hum = subtype == 1 ? 285 : subtype == 2 ? 283 : 282;
  // Subtype 2 alone looks after the gate tile for all three switches. The gate word remembers
  // which list is in place, so a swap is made only on a change, and the tile goes back if one of
  // the flags is cleared.
  if (subtype == 2) {
    if (!all_switches() && w(r, kGate) != 0) {
      swap_tile(0, -8448, -3201, 5376, 0x71202);
      set_w(r, kGate, 0);
    }
    if (flag(own) && all_switches() && w(r, kGate) == 0) {
      set_w(r, kGate, 1);
      swap_tile(0, -8448, -3201, 5376, 0x70202);
    }
  }
  if (flag(own)) {
    set_b(r, 0x0B, 0);
    set_w(r, kPropColour, 0x02000000);
  } else {
    // The hum starts when the counter is 0, and the counter runs from 0 to 23, so it repeats every
    // 24 steps.
    if (b(r, 0x0B) == 0) sound_at(r + kPropPos, hum);
    set_b(r, 0x0B, b(r, 0x0B) + 1 >= 24 ? 0 : b(r, 0x0B) + 1);
    set_w(r, kPropColour, 0x02808080);
    set_b(r, kRecStep, b(r, kRecStep) + 2 > 63 ? 0 : b(r, kRecStep) + 2);
    // The counter moves by 2 and wraps from 62 to 0. The other offset is 0, -16 or -32, held as a
    // byte: for subtype 3 it is 224, so 40 becomes 264, which wraps to 8.
    const u8 du = b(r, kRecStep), dv = c_u8(c_mul(1 - subtype, 16));
    for (u32 i = 0; i < kSwitchEntries; ++i) {
      u8 e[8];
      // The shift is always applied to the saved entry, not the one in the model, so offsets do
      // not pile up.
      std::memcpy(e, ps1_to_host(entry_save(r) + 8 * i), 8);
      for (u32 k = 0; k < 8; k += 2) {
        e[k] = c_u8(e[k] + du);
        e[k + 1] = c_u8(e[k + 1] + dv);
      }
      std::memcpy(ps1_to_host(kLocalPoint), e, 8);
      Model_table_entry_set(model(r), 0x10000 + i, kLocalPoint);
    }
    for (u32 i = 0; i < kSwitchVertices; ++i) {
      const i16 v = ps1_load<i16>(vertex_save(r) + 2 * i);
      // The random part runs from -3 to 4 around the saved value, so the vertices tremble without
      // drifting away.
      const i16 moved = c_s16(c_add(v, c_sub(psyq_rand() & 7, 3)));
      std::memcpy(vertex_y(r, i), &moved, 2);
    }
  }
  // The switch turns by half a turn depending on which side of x = -8479 the player stands.
  prop_rotation(r, 0, ps1_load<i16>(kPlayerRecordAddr + 0x14) >= -8479 ? 2048 : 0, 0, 4096);
  return 0;
}
PC_R4_OVL(st0e, Stg_step_flagged_model_effect, 0x8010C1C0)

}  // namespace st0e

namespace st0e {
// Entry 15 lies at 0x80110498 + 60 = 0x801104D4. Both rows below dispatch through it by the mode
// byte.
inline constexpr stg::Pick kPostModes{kRecMode, {0x80110498 + 4 * 15, 1}};
}  // namespace st0e
PC_R4_OVL_REC(st0e, St0e_dispatch_velmora_hit_reaction_markers, 0x80107C58, stg::Stg_dispatch_state, st0e::kPostModes)
PC_R4_OVL_REC(st0e, St0e_run_velmora_hit_reaction_markers, 0x801085B4, stg::Stg_dispatch_state, st0e::kPostModes)

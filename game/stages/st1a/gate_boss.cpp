// Stage overlay 0x1A: the main-gate boss's body: its spawn with the HUD bar,
// its set-up, the fight frame around the attack states, the eighteen joint
// hit spheres, the defeat's joint bursts that set the finale's story flag,
// the arena's height clamps and circle test, and the kind's subtype 1.
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st1a/gate_boss.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
using namespace stg::foe;

namespace {

// Spawns the boss with its life and HUD bar, then runs it by mode: one frame of set-up, after that
// the fight frame. The fight frame applies damage, calls the routine of the current state, carries
// out the clip change that routine may have requested, and queues the hit spheres last. States and
// attacks thus steer the animation through request fields in the record. Helpers shared by the
// states clamp the height and keep both position forms equal, and a separate subtype plays clips
// on request.
inline constexpr Ps1Address kSpherePoint = kGameLocalsAddr + 0x428;  // 8 bytes: a sphere's centre
inline constexpr u32 kDefeatCountdown = 0x0B;

void place(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    set_h(r, 0x14 + 2 * a, v[a]);
    set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  }
}
// The position and its previous copies at (0, -51, 1024), the angles 0.
void place_home(Ps1Address r) {
  place(r, 0, kBossStandY, kArenaCentreZ);
  // Taken after the move, so the previous pose matches the new place and no jump from the old one
  // remains.
  stg::save_previous_pose(r);
  std::memset(ps1_to_host(r + 0x54), 0, 6);
  std::memset(ps1_to_host(r + 0x5C), 0, 6);
}
i32 hit_points(Ps1Address r) { return ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable40, b(r, 2), 0)).hit_points; }

}  // namespace

Ps1Address MainGate_spawn_kind_16_hud_actor() {
  const Ps1Address r = Pool_take_class40_actor();
  if (r == 0) return 0;
  set_b(r, 0, 1);
  set_b(r, 2, kBossKind);
  set_b(r, kRecSubtype, 0);
  set_b(r, kRecSlot, 0);
  place_home(r);
  or_b(r, 6, 0x20);
  set_w(r, 0x44, 0);
  set_w(r, 0x48, 0);
  Hud_rows_clear();
  // The table row is looked up by the kind byte, which must therefore be set already. Life is kept
  // in 1/256 points: 100 points become 25600, and a signed halfword holds at most 127 points.
  const i32 life = c_sll(hit_points(r), 8);
  set_h(r, kBossLife, life);
  set_h(r, kBossMaxLife, life);
  set_h(r, kBossLifeBefore, life);
  Hud_row_take(r, 0, 0, 0x81, 0x806468);
  Hud_life_gauge_blink_hold();
  return r;
}
PC_R4_OVL(st1a, MainGate_spawn_kind_16_hud_actor, 0x8011F27C)

i32 MainGate_step_kind_16_actor(Ps1Address r) {
  stg::call({kBossModes, 1}, b(r, kRecMode), r, "main-gate boss mode table");
  func_8002C8CC(r, 256, 512, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_16_actor, 0x8011C5C4)

i32 MainGate_kind_16_mode_0_init(Ps1Address r) {
  or_b(r, 0, 0x42);
  func_8002F9C4(r, 0);
  Actor_reset_24_joint_scales(r);
  // Clears the fight fields up to 0x51F. The life values lie below this range and survive from the
  // spawn; kBossHard at 0x520 lies just past it and is set separately.
  std::memset(ps1_to_host(r + 0x440), 0, 0x520 - 0x440);
  set_w(r, kBossVoices, 0);
  auto& a = ps1_rec<BigActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  set_w(r, kBossHard, game_block().mode > 1 ? 1 : 0);
  place_home(r);
  set_w(r, kRecMode, 1);  // mode 1; state, step and sub-step 0
  set_w(r, 0x64, 0);
  set_w(r, 0x44, 0);
  set_w(r, 0x48, 0);
  set_w(r, 0x78, 0);
  set_w(r, 0x10, 0);
  set_h(r, kBossClipRequest, 0);
  func_800322A8(r, 0, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_kind_16_mode_0_init, 0x8011C620)

i32 MainGate_kind_16_mode_1_step(Ps1Address r) {
  stg::save_previous_pose(r);
  // Damage comes before the state routine, so that routine already sees its result in the same
  // frame.
  Stg_boss_apply_hit_damage(r);
  stg::call({kBossStates, 1}, state(r), r, "main-gate boss state table");
  // A positive request starts a clip at the given frame and is used up, zero advances the running
  // clip, and a negative value freezes the clip until something changes it.
  const i16 request = h(r, kBossClipRequest);
  if (request > 0) {
    func_800322A8(r, b(r, kBossClip), b(r, kBossClipFrame));
    set_h(r, kBossClipRequest, 0);
  } else if (request == 0) {
    func_80032488(r);
  }
  MainGate_queue_kind_16_joint_near_objects(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_kind_16_mode_1_step, 0x8011C790)

i32 MainGate_queue_kind_16_joint_near_objects(Ps1Address r) {
  const auto& a = ps1_rec<BigActorRecord>(r);
  const u32 hard = w(r, kBossHard) != 0 ? 1 : 0;
  const u32 set = b(r, kBossVolumeSet);
  const auto group = [&](Ps1Address table, u32 count, u32 hits, u32 values, u32 marker) {
    // The 16 words are two groups of two difficulty rows with four sets each: group base 8, hard,
    // set 2 gives 8 + 4 + 2 = 14. A set above 3 would read the next row.
    const u32 value = ps1_r32(kBossSphereValues + 4 * (values + 4 * hard + set));
    for (u32 i = 0; i < count; ++i) {
      const BossSphere& s = ps1_rec<BossSphere>(table + 8 * i);
      const GteVectorShort offset{s.offset[0], s.offset[1], s.offset[2], 0};
      GteVectorShort turned{};
      ApplyMatrixSV(&a.joints[s.joint], &offset, &turned);
      const Ps1Address joint = r + 0x180 + 8u * s.joint;
      ps1_store<i16>(kSpherePoint, c_s16(c_add(turned.vx, h(joint, 0))));
      ps1_store<i16>(kSpherePoint + 2, c_s16(c_add(turned.vy, h(joint, 2))));
      ps1_store<i16>(kSpherePoint + 4, c_s16(c_add(turned.vz, h(joint, 4))));
      func_800341BC(kSpherePoint, s.radius, 0, 0x8000, b(r, 1), r + hits + 8 * i, value, 0, marker);
    }
  };
  group(kBossSpheresA, kBossSpheresACount, kBossHits, 0, 0);
  // The second group's slots follow the first's. All 18 take 144 bytes and end at 0x4D8, where
  // kBossClipRequest begins, so another sphere would overwrite it.
  group(kBossSpheresB, kBossSpheresBCount, kBossHits + 8 * kBossSpheresACount, 8, 128);
  return 0;
}
PC_R4_OVL(st1a, MainGate_queue_kind_16_joint_near_objects, 0x8011EAFC)

i32 MainGate_step_kind_16_joint_bursts(Ps1Address r) {
  const u8 s = state(r);
  if (s == 0) {
    const Ps1Address t = func_80031518();
    if (t != 0) {
      set_b(t, 0, 1);
      set_b(t, 2, 0x33);
      set_b(t, kRecSubtype, 0xFC);
      set_h(t, 0x0A, 0x2000);
      set_h(t, 0x14, 200);
      set_h(t, 0x16, 200);
      set_h(t, 0x18, 200);
      set_h(t, 0x1A, 7);
    }
    Sound_queue_command(524, 0, 0);
    Hud_life_gauge_blink_clear();
    set_b(r, kRecState, 1);
    set_h(r, kBossBurstCount, 0);
    set_b(r, kDefeatCountdown, 90);
    return 0;
  }
  if (s == 1) {
    const i32 c = h(r, kBossBurstCount);
    for (i32 k = 0; k < 3; ++k) {
      const Ps1Address e = func_80031618();
      // Without a free effect record only this joint's burst is dropped; the countdown goes on.
      if (e == 0) continue;
      set_b(e, 0, 5);
      set_b(e, 2, 0x80);
      set_b(e, kRecSubtype, 2);
      // Counter 0 to 4 covers joints 0 to 14, three per frame, and then starts over; counter 4
      // gives joints 12, 13 and 14.
      const Ps1Address joint = r + 0x180 + 8 * static_cast<u32>(c_add(c_mul(3, c), k));
      for (u32 a = 0; a < 3; ++a) set_h(e, 0x38 + 2 * a, c_add(h(joint, 2 * a), (psyq_rand() & 255) - 128));
    }
    set_h(r, kBossBurstCount, c + 1 > 4 ? 0 : c + 1);
    const u8 was = b(r, kDefeatCountdown);
    set_b(r, kDefeatCountdown, was - 1);
    // The countdown starts at 90, so the flag is set on the 80th burst frame, ten frames before
    // the bursts end.
    if (was == 11) func_8001DA8C(kStoryFlagBossDown);
    if (was == 1) set_b(r, kRecState, 2);
    return 0;
  }
  // States 2 to 7 only pass time, one frame each; state 8 is final here.
  if (s < 8) set_b(r, kRecState, s + 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_16_joint_bursts, 0x8011C870)

i32 MainGate_pos_in_circle_900_at_z_400(Ps1Address point) {
  const i32 x = h(point, 0), d = c_sub(h(point, 4), kArenaCentreZ);
  // 810000 is 900 squared, and a point exactly on the circle counts as outside. Height is ignored.
  return c_add(c_mul(x, x), c_mul(d, d)) < 810000 ? 1 : 0;
}
PC_R4_OVL(st1a, MainGate_pos_in_circle_900_at_z_400, 0x8011EAC0)

i32 MainGate_add_height_clamp_at_minus_33(Ps1Address r, i32 dy) {
  i32 y = c_add(h(r, 0x16), dy);
  i32 landed = 0;
  // Anything below -50 lands: -40 with a step of -20 gives -60, which becomes -51 and returns 1,
  // while -50 itself stays and returns 0.
  if (y < -50) {
    y = kBossStandY;
    landed = 1;
  }
  set_h(r, 0x16, y);
  for (u32 a = 0; a < 3; ++a) set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, 0x14 + 2 * a), 16)));
  return landed;
}
PC_R4_OVL(st1a, MainGate_add_height_clamp_at_minus_33, 0x8011F150)

i32 MainGate_add_height_clamp_at_minus_1(Ps1Address r, i32 dy) {
  i32 y = c_add(h(r, 0x16), dy);
  i32 landed = 0;
  // This limit works from the other side: -10 with a step of 20 gives 10, which becomes -1.
  // Reaching -1 exactly also counts as landed.
  if (y >= -1) {
    y = -1;
    landed = 1;
  }
  set_h(r, 0x16, y);
  // All three axes are rebuilt from the i16 position, which drops any fraction the 16.16 values
  // held.
  for (u32 a = 0; a < 3; ++a) set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(h(r, 0x14 + 2 * a), 16)));
  return landed;
}
PC_R4_OVL(st1a, MainGate_add_height_clamp_at_minus_1, 0x8011F1AC)

i32 MainGate_step_kind_16_sub_1_actor(Ps1Address r) {
  if (b(r, kRecMode) == 0) {
    or_b(r, 0, 2);
    func_8002F9C4(r, 0);
    set_w(r, 0x44, 0);
    auto& a = ps1_rec<BigActorRecord>(r);
    a.scale[0] = a.scale[1] = a.scale[2] = 512;
    set_w(r, 0x78, 0);
    func_800322A8(r, 20, 0);
    set_b(r, kRecMode, 1);
    set_w(r, 0x0C, 0);
    return 0;
  }
  if (b(r, kRecMode) != 1) return 0;
  if (static_cast<i32>(w(r, 0x44)) != 0) func_8002FEA4(r, static_cast<i32>(w(r, 0x44)), 0, 0);
  // Byte 0x0C is the request and 0x0D the clip number. The request is cleared once served, so the
  // clip starts once and then advances.
  if (b(r, 0x0C) != 0) {
    func_800322A8(r, b(r, 0x0D), 0);
    set_b(r, 0x0C, 0);
  } else {
    func_80032488(r);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_16_sub_1_actor, 0x8011F3E0)

}  // namespace st1a

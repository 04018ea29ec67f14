// Stage overlay 0x17: the carrier the player stands on (class 0x20, kind 10,
// slot 1): its sprite-row table, the three hit points whose hits lower the
// stage health bar, its clip and its contact request.
#include "game/stages/st17/air_battle.h"

namespace st17 {
namespace {

using stg::foe::b;
using stg::foe::h;
using stg::foe::set_b;
using stg::foe::set_h;
using stg::foe::set_w;
using stg::foe::w;

using CarrierMode = i32(Ps1Address record, Ps1Address work);

constexpr u32 kCarrierModes = 29;
constexpr u32 kHitPoints = 3;
constexpr u32 kShotClasses = 0x1C000000;

void set_point(Ps1Address at, i32 x, i32 y, i32 z) {
  set_h(at, 0, x);
  set_h(at, 2, y);
  set_h(at, 4, z);
}

}  // namespace

i32 St17_step_type_0A_sub_1_actor(Ps1Address r) {
  keep_previous_pose(r);
  set_h(r, kCarrierRandom, psyq_rand());
  game_table_fn<CarrierMode>(kCarrierTable, kCarrierModes + b(r, kRecMode), "carrier mode table", 1)(
      r, r + kCarrierWork);
  if (b(r, 0xAC) != b(r, 0xAD)) {
    func_800322A8(r, b(r, 0xAC), b(r, 0x0C));
    set_b(r, 0xAD, b(r, 0xAC));
  } else {
    func_80032488(r);
  }
  func_80051B68(r, 1, -1, 0);
  return 0;
}
PC_R4_OVL(st17, St17_step_type_0A_sub_1_actor, 0x80100ACC)

// The model, the hull, the three source points of the sprite rows and the
// three hit points along the deck.
i32 St17_init_row_table(Ps1Address r, Ps1Address work) {
  set_b(r, 0, b(r, 0) | 0x42);
  Table_lookup_entry_alt(r, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, 0x158 + 2 * a, 512);
  ps1_w16(r + 0x15E, 0x4210);
  set_w(r, 0x78, 0);
  set_w(work, kCarrierHull, w(work, kCarrierHull) | 1);
  const i32 x = h(r, 0x14), y = h(r, 0x16);
  set_point(work + kCarrierRowPoints, c_sub(x, 256), y, 512);
  set_point(work + kCarrierRowPoints + 8, c_add(x, 256), y, 512);
  set_point(work + kCarrierRowPoints + 16, x, y, 512);
  static constexpr i16 kHitZ[kHitPoints] = {-600, -200, 200};
  for (u32 i = 0; i < kHitPoints; ++i) {
    set_point(work + kCarrierHitPoints + 8 * i, 0, c_sub(y, 200), kHitZ[i]);
    set_w(work, kCarrierHitWords + 8 * i, 0);
  }
  Stg_row_table_alloc(r, 0, static_cast<i32>(work + kCarrierRowPoints));
  set_b(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st17, St17_init_row_table, 0x80100BD0)

// The last shot's damage of the frame costs hull health unless a won battle
// locked it; a broken hull only pings.
i32 St17_apply_row_hit_to_stage_health(Ps1Address r, Ps1Address work) {
  i32 damage = 0;
  for (u32 i = 0; i < kHitPoints; ++i) {
    const u32 hit = w(work, kCarrierHitWords + 8 * i);
    if ((hit & 0xFFFFFF) != 0 && (hit & kShotClasses) != 0) damage = static_cast<i32>(hit & 0xFFFF);
  }
  if (damage == 0) return 0;
  if (!(w(work, kCarrierHull) & 1)) {
    func_8001A050(kSoundEnemyNoDamage, r + 0x14);
  } else if (!health_locked()) {
    Camera_set_shake_from_distance(30, 1024, 10240, r + 0x14);
    const i32 left = c_sub(health(), damage);
    if (left <= 0) {
      ps1_store<i16>(kHullHealth, 0);
      set_w(work, kCarrierHull, w(work, kCarrierHull) & ~1u);
    } else {
      ps1_store<i16>(kHullHealth, c_s16(left));
    }
    func_8001A050(kSoundEnemyHit, r + 0x14);
  }
  return 0;
}
PC_R4_OVL(st17, St17_apply_row_hit_to_stage_health, PLACEHOLDER)

i32 St17_register_row_hit_points(Ps1Address r, Ps1Address work) {
  for (u32 i = 0; i < kHitPoints; ++i) {
    const Ps1Address hit = work + kCarrierHitWords + 8 * i;
    func_800341BC(work + kCarrierHitPoints + 8 * i, 320, 0, 0x2000000, b(r, 1), hit, 128, 0, 0);
    set_w(hit, 0, 0);
  }
  return 0;
}
PC_R4_OVL(st17, St17_register_row_hit_points, PLACEHOLDER)

i32 St17_step_row_table_hits(Ps1Address r, Ps1Address work) {
  St17_apply_row_hit_to_stage_health(r, work);
  St17_register_row_hit_points(r, work);
  return 0;
}
PC_R4_OVL(st17, St17_step_row_table_hits, 0x80100CEC)

}  // namespace st17

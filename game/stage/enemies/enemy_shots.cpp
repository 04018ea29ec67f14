/*
 * Flies two families of shots, both keeping 16.16 positions at 0x1C and whole-unit copies at 0x14.
 * The enemy shot's subtype sets its mode, speed and life at the start; its flight then animates,
 * moves, leaves puffs and tests for contact. The aimed shot builds a speed vector from pitch and
 * yaw with a little random spread, and serves the player as well as foe copies marked by subtype
 * bit 0x40. Its start and update reach the effect and hit-volume routines through the binding.
 * Previous positions must be saved before each move.
 */
#include "game/stage/enemies/enemy_shots.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"

namespace stg {
using namespace foe;

namespace {

// Keeps the last whole-unit and 16.16 positions; Stg_near_obj_register works out the next position
// from the former.
void copy_previous(Ps1Address s) {
  std::memcpy(ps1_to_host(s + 0x2C), ps1_to_host(s + 0x14), 6);
  std::memcpy(ps1_to_host(s + 0x34), ps1_to_host(s + 0x1C), 12);
}

void draw_position_from_position(Ps1Address s, u32 at) { std::memcpy(ps1_to_host(s + at), ps1_to_host(s + 0x14), 6); }

void straight_start(Ps1Address s, i32 mode, i32 speed) {
  set_b(s, kRecMode, mode);
  set_b(s, 0x0B, 60);
  set_b(s, 0x0E, 0);
  set_h(s, 0x44, speed);
  set_h(s, 0x46, 0);
  set_h(s, 0x48, 0);
  set_h(s, 0x4C, 0);
  set_h(s, 0x50, 0);
  set_h(s, 0x54, 0);
  set_h(s, 0x58, 0);
  set_h(s, 0x56, h(s, 0x64));
}

}  // namespace

i32 Stg_enemy_shot_init(Ps1Address s) {
  // Keeps the whole part of each 16.16 coordinate: 0x00640000 becomes 100.
  for (u32 i = 0; i < 3; ++i) set_h(s, 0x14 + 2 * i, c_sra(static_cast<i32>(w(s, 0x1C + 4 * i)), 16));
  copy_previous(s);
  set_w(s, 0x10, 0);
  or_b(s, 0, 0x22);
  set_w(s, 0x88, 0x3D08000E);
  set_w(s, 0x8C, 0x2C808080);
  ps1_w16(s + 0x96, 0x20E0);
  // Byte 0x0D is the value the shot passes on with its hit volume, and the word at 0x98 feeds the
  // volume's size. Subtype 3 raises them to 40 and 48, then flies like subtype 0.
  set_b(s, 0x0D, 20);
  set_w(s, 0x98, 32);
  draw_position_from_position(s, 0x90);
  switch (ps1_rec<ObjectHeader>(s).subtype) {
    case 3:
      set_b(s, 0x0D, 40);
      set_w(s, 0x98, 48);
      set_w(s, 0x8C, 0x2C8080FF);
      [[fallthrough]];
    case 0: {
      set_b(s, kRecMode, 1);
      set_b(s, 0x0B, 120);
      set_b(s, 0x0E, 0);
      const i32 y = h(s, 0x64);
      // Sine and cosine use 4096 for 1.0, so -9 * 4096 >> 10 gives a horizontal speed of 36 units
      // per update.
      set_h(s, 0x44, c_sra(c_mul(rsin(y), -9), 10));
      set_h(s, 0x48, c_sra(c_mul(rcos(y), -9), 10));
      // Adding 36 before dividing keeps the count at 1 or more even at distance 0. At distance 360
      // it is 396 / 36 = 11 updates, so a height difference of 110 becomes 10 per update.
      const i32 frames = c_div(c_add(Actor_position_distance(s, kPlayerRecordAddr), 36), 36);
      set_h(s, 0x46, c_div(c_sub(h(kPlayerRecordAddr, kPlayerShotHeight), h(s, 0x16)), frames));
      set_h(s, 0x4C, 0);
      set_h(s, 0x50, 0);
      break;
    }
    case 1:
      straight_start(s, 2, 512);
      break;
    case 2:
      straight_start(s, 3, c_mul(b(s, 0x0C), 16));
      break;
    default:
      break;
  }
  // A shot that starts in contact is released at once, though its sound still plays.
  if (Contact_probe_actor(s) != 0) func_800318D8(s);
  set_w(s, 0x9C, 0);
  func_8001A050(kSoundEnemyShot, s + 0x14);
  return 0;
}

namespace {

// The flight shared by the aimed and the straight shots.
void enemy_shot_fly(Ps1Address s, const EnemyShot& bnd, bool aimed) {
  const u8 life = b(s, 0x0B);
  set_b(s, 0x0B, life - 1);
  copy_previous(s);
  // Life 1 on entry means release without a move, so a life of 120 yields 119 moves.
  if (life == 1) {
    func_800318D8(s);
  } else {
    // Steps through 0, 2, 4, 6 and back to 0, the offsets of the four byte pairs in the animation
    // table.
    const u8 st = b(s, 0x0A) == 6 ? 0 : c_u8(b(s, 0x0A) + 2);
    set_b(s, 0x0A, st);
    set_b(s, 0x96, ps1_r8(bnd.anim_table + st));
    set_b(s, 0x97, ps1_r8(bnd.anim_table + st + 1));
    set_b(s, 0x9A, (b(s, 0x9A) + 8) & 63);
    if (aimed) {
      // Speeds are whole units here, hence the shift by 16. Straight shots instead give their
      // forward speed to func_8002FEA4.
      const i32 dx = c_add(h(s, 0x44), h(s, 0x4C)), dy = h(s, 0x46), dz = c_add(h(s, 0x48), h(s, 0x50));
      set_w(s, 0x1C, static_cast<u32>(c_add(static_cast<i32>(w(s, 0x1C)), c_sll(dx, 16))));
      set_w(s, 0x20, static_cast<u32>(c_add(static_cast<i32>(w(s, 0x20)), c_sll(dy, 16))));
      set_w(s, 0x24, static_cast<u32>(c_add(static_cast<i32>(w(s, 0x24)), c_sll(dz, 16))));
      func_80030150(s + 0x1C, s + 0x14);
    } else {
      func_8002FEA4(s, h(s, 0x44), h(s, 0x46), h(s, 0x48));
    }
    u8 cd = b(s, 0x0E);
    // Testing for 0 first avoids wrapping to 255. The reload of 2 gives a puff on every second
    // update, placed at the draw position from before this move, and it happens even if no effect
    // slot was free.
    if (cd == 0 || --cd == 0) {
      const Ps1Address fx = func_80031618();
      if (fx != 0) {
        auto& e = ps1_rec<EffectSlot>(fx);
        e.flags = 1;
        e.kind = 0x0F;
        e.subtype = 0x04;
        e.spawn[0] = 0;
        std::memcpy(e.pos_a, ps1_to_host(s + 0x90), 6);
      }
      cd = 2;
    }
    set_b(s, 0x0E, cd);
    draw_position_from_position(s, 0x90);
  }
  if (Contact_probe_actor(s) != 0 || (w(s, 0x9C) & 0x02000000)) {
    // Either contact or a reported hit takes the shot out of its flight mode, and no new volume is
    // queued.
    set_b(s, kRecMode, 4);
    ps1_w16(s + 0x96, 0x4000);
  } else if (b(s, 0) & 1) {
    func_800341BC(s + 0x14, uh(s, 0x98) + 16, 0, 0xA000, b(s, 1), s + 0x9C, b(s, 0x0D) | 0x08000000u, 0, 0x80);
  }
  // Cleared after the test above, so one report is acted on once.
  set_w(s, 0x9C, 0);
}

}  // namespace

i32 Stg_enemy_shot_fly_aimed(Ps1Address s, const EnemyShot& bnd) {
  enemy_shot_fly(s, bnd, true);
  return 0;
}

i32 Stg_enemy_shot_fly_kind1(Ps1Address s, const EnemyShot& bnd) {
  enemy_shot_fly(s, bnd, false);
  return 0;
}

i32 Stg_enemy_shot_release(Ps1Address s) {
  func_800318D8(s);
  return 0;
}

namespace {
bool foe_shot(Ps1Address s) { return ps1_rec<ObjectHeader>(s).subtype & 0x40; }
void add_speed_x(Ps1Address s, i32 times) {
  // Speed is in 1/256 units when times is 256, since the sum goes into a 16.16 coordinate.
  for (u32 i = 0; i < 3; ++i)
    set_w(s, 0x1C + 4 * i, static_cast<u32>(c_add(static_cast<i32>(w(s, 0x1C + 4 * i)), c_mul(h(s, 0x44 + 2 * i), times))));
}
void positions_from_fx(Ps1Address s) {
  func_80030150(s + 0x1C, s + 0x14);
  draw_position_from_position(s, 0xAC);
}
}  // namespace

i32 Stg_shot_init(Ps1Address s, const AimedShot& bnd) {
  std::memset(ps1_to_host(s + 0xC4), 0, 8);
  or_b(s, 0, 6);
  or_b(s, 6, 0x20);
  set_w(s, 0x78, bnd.collision_vec);
  const bool foe = foe_shot(s);
  i32 pitch, mask, offset;
  if (foe) {
    // Foe copies bring their own pitch and a fixed spread; the player's shot takes pitch from the
    // camera and spread from the weapon's special value.
    pitch = h(s, 0x66);
    mask = 7;
    offset = -8;
  } else {
    Nearobj_mask_clear(c_s8(b(s, 0x0D)));
    pitch = Camera_get_shot_pitch();
    const u8 spread = b(kPlayerRecordAddr, kPlayerSlot2Special);
    mask = spread == 0 ? 3 : spread == 1 ? 7 : 15;
    offset = spread == 0 ? -4 : spread == 1 ? -8 : -16;
  }
  i32 yw = h(s, 0x64);
  // Yields even offsets: mask 3 with -4 gives -4 to 2, mask 7 with -8 gives -8 to 6, and mask 15
  // with -16 gives -16 to 14.
  pitch = c_add(pitch, c_add(c_mul(psyq_rand() & mask, 2), offset));
  yw = c_add(yw, c_add(c_mul(psyq_rand() & mask, 2), offset));
  GteVectorShort angles{c_s16(pitch), c_s16(yw), 0, 0};
  auto& m = ps1_rec<GteMatrix>(s + 0x8C);
  RotMatrixYXZ(&angles, &m);
  GteVectorLong scale{4096, 4096, 4096};
  ScaleMatrix(&m, &scale);
  // Forward is negative z, with 4096 as length 1.0; the scale of 4096 leaves the rotation
  // unchanged.
  const GteVectorShort ahead{0, 0, -4096, 0};
  GteVectorLong d{};
  ApplyMatrix(&m, &ahead, &d);
  const i32 dv[3] = {d.vx, d.vy, d.vz};
  const bool slow = foe || b(kPlayerRecordAddr, kPlayerSlot2Rate) <= 2;
  // Full length gives 4096 * 25 / 4 = 25600, or 100 units per update, and 4096 * 15 / 2 = 30720,
  // or 120. The latter is close to the i16 limit of 32767, so there is little room for a faster
  // choice.
  for (u32 i = 0; i < 3; ++i)
    set_h(s, 0x44 + 2 * i, slow ? c_sra(c_mul(dv[i], 25), 2) : c_sra(c_mul(dv[i], 15), 1));
  // Starts a foe's shot 448 / 256 = 1.75 steps ahead, 175 units along its path.
  if (foe) add_speed_x(s, 448);
  set_h(s, 0x4C, 0);
  set_h(s, 0x50, 0);
  set_h(s, 0x7C, 0);
  set_b(s, 2, 0x82);
  set_w(s, 0xB4, 0x02808080);
  positions_from_fx(s);
  // With previous and current equal, the first hit volume has no length ahead of the shot.
  copy_previous(s);
  func_8002F9C4(s, 0);
  set_b(s, 2, 46);
  set_b(s, 0x0B, Weapon_get_slot_range(kPlayerRecordAddr, 2));
  set_b(s, kRecMode, b(s, kRecMode) + 1);
  bnd.fx_spawn(s, 0);
  bnd.near_register(s);
  func_8001A050(kSoundAimedShot, s + 0x14);
  return 0;
}

i32 Stg_update_aimed_shot(Ps1Address s, const AimedShot& bnd) {
  if (Contact_probe_and_damage(s, 0) != 0 || h(s, 0x7C) != 0) {
    if (foe_shot(s))
      func_800318D8(s);
    else
      Pool_defer_child_effect_free(s);
    bnd.fx_spawn(s, 1);
    return 0;
  }
  copy_previous(s);
  const u8 life = b(s, 0x0B);
  // Tested before the decrement, so a range of n allows n moves. Running out of range spawns no
  // impact effect, unlike a contact.
  if (life == 0) {
    if (foe_shot(s))
      func_800318D8(s);
    else
      Pool_defer_child_effect_free(s);
    return 0;
  }
  set_b(s, 0x0B, life - 1);
  add_speed_x(s, 256);
  positions_from_fx(s);
  bnd.near_register(s);
  return 0;
}

i32 Stg_near_obj_register(Ps1Address s) {
  i16 ahead[4];
  // Twice the position minus the previous one is where the shot will be next: 300 after 200 gives
  // 400. The volume spans that whole step, so a fast shot does not skip over a target.
  for (u32 i = 0; i < 3; ++i) ahead[i] = c_s16(c_sub(c_mul(h(s, 0x14 + 2 * i), 2), h(s, 0x2C + 2 * i)));
  ahead[3] = 0;
  const Ps1Address start = kLocalShotAhead;
  std::memcpy(ps1_to_host(start), ahead, 8);
  u32 cls, value;
  if (foe_shot(s)) {
    cls = 0xA000;
    value = 0x08000005;
  } else {
    cls = b(s, 0x0C) ? 0x6000 : 0x4000;
    value = b(kPlayerRecordAddr, kPlayerNormalWeapon) ? static_cast<u32>(Weapon_get_slot_hit_value(kPlayerRecordAddr, 2)) | 0x08000000u
                                                      : 0x08001000u;
  }
  Nearobj_append_pair(start, 32, s + 0x14, 32, 0x200, cls, b(s, 1), s + 0xC4, value, 0, 0x80);
  return 0;
}

// Callers pass n as 0 at the start and 1 on impact. Foe subtypes 0x40 to 0x42 add 16, so their
// impact is 17. Returns the effect's address, or 0 when no slot is free.
i32 Stg_shot_fx_spawn(Ps1Address s, i32 n) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 1;
  e.kind = 0x85;
  std::memcpy(e.pos_a, ps1_to_host(s + 0x14), 6);
  std::memcpy(ps1_to_host(fx + 0x30), ps1_to_host(s + 0x44), 6);
  const i32 yw = h(s, 0x64);
  // A quarter turn to one side of the yaw; subtype 0x41 takes the other side and 0x42 stores
  // 0xFFFF in place of an angle.
  i32 dir = c_angle(c_add(yw, 1024));
  i32 sub = n;
  switch (ps1_rec<ObjectHeader>(s).subtype) {
    case 0x40: sub = n + 16; break;
    case 0x41: dir = c_angle(c_sub(yw, 1024)); sub = n + 16; break;
    case 0x42: dir = 0xFFFF; sub = n + 16; break;
    default: break;
  }
  e.subtype = c_u8(sub);
  set_h(fx, 0x40, dir);
  return fx;
}

}  // namespace stg

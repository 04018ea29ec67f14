// The homing shot of shot overlay 08 and the pickup attraction of overlay 07.
#include "game/actors/shot_homing.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/actors/shot_aim.h"
#include "game/core/core.h"
#include "game/render/render.h"

// Vectors handed to the steering and the map move by address (see kGameLocalsAddr).
inline constexpr Ps1Address kLocalHomingWay = kGameLocalsAddr + 0x3D0;    // 8 bytes: unit way to the target
inline constexpr Ps1Address kLocalPickupPoint = kGameLocalsAddr + 0x3D8;  // 8 bytes: a pickup's next point

namespace {

constexpr Ps1Address kPlayer = kPlayerRecordAddr;
constexpr u32 kEffectPos = 0x38;  // a pickup's i16 position

ShotRecord& shot_rec(Ps1Address shot) { return ps1_rec<ShotRecord>(shot); }

// A level byte of the player's slot for `weapon` (0 hit, 2 range, 4 special).
i32 slot_level(i32 weapon, u32 column) {
  // Levels are read as signed bytes, which is why by_level does its sum in signed arithmetic.
  return ps1_load<i8>(kPlayer + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon) + column);
}
Ps1Address by_level(Ps1Address table, i32 level, i32 stride) {
  return static_cast<Ps1Address>(c_add(static_cast<i32>(table), c_mul(level, stride)));
}

bool holds_marker(const ShotRecord& s) { return (s.subtype & kShotHoldsMarker) != 0; }
// The near-object pass writes the marked target's centre each frame it
// registers a sphere; both words zero: it registered none.
bool target_gone(Ps1Address shot) { return ps1_r32(shot + 0xBC) == 0 && ps1_r32(shot + 0xC0) == 0; }

void release_held_marker(Ps1Address shot) {
  // A shot without the subtype bit has no marker to give back. Code that releases the marker in
  // flight also zeroes subtype, so the marker is not released again when the shot ends.
  if (holds_marker(shot_rec(shot))) shot_release_marker(shot);
}

// Points are 8 bytes apart; point 0 is the newest.
Ps1Address trail_point(Ps1Address shot, u32 i) { return shot + kHomingShotTrail + 8 * i; }

void model_from_position(ShotRecord& s) { std::memcpy(s.model_pos, s.pos, 6); }

// Steers the direction of flight toward the target by at most 15 degrees.
void steer(Ps1Address shot) {
  ShotRecord& s = shot_rec(shot);
  i32 d[3];
  bool far = false;
  for (u32 a = 0; a < 3; ++a) {
    d[a] = c_sub(s.target[a], s.pos[a]);
    far = far || d[a] < -kHomingShotFar || d[a] > kHomingShotFar;
  }
  // All three parts are divided by 4 together, so the direction stays nearly the same while the
  // squares taken in the normalising stay small.
  if (far)
    for (i32& v : d) v = c_sra(v, 2);
  const GteVectorLong way{d[0], d[1], d[2], 0};
  VectorNormalS(&way, &ps1_rec<GteVectorShort>(kLocalHomingWay));
  // Clears the fourth half-word, so the steering gets no leftover from earlier use of this scratch
  // vector.
  ps1_w16(kLocalHomingWay + 6, 0);
  // The direction at +0x44 is both input and result. 1060 / 4096 is the sine of 15 degrees and
  // 0x0F746EA4 / 2^28 its cosine, so another turn limit means changing both.
  Math_steer_direction(shot + 0x44, kLocalHomingWay, shot + 0x44, 1060, 0x0F746EA4);
}

// One trail line from point `a` (colour word `ca`) to point `b` (colour `cb`).
void trail_line(Ps1Address a, u32 ca, Ps1Address b, u32 cb) {
  const Ps1Address p = Effect_take_line_primitive();
  // With no primitive to be had, this one line is left out and the rest of the trail is still
  // tried.
  if (p == 0) return;
  const auto xy = [](Ps1Address at) { return c_u16(ps1_load<i16>(at)) | static_cast<u32>(c_u16(ps1_load<i16>(at + 2))) << 16; };
  ps1_w32(p + 0, xy(a));
  // 0x52 in the top byte is the PS1 GPU's code for a shaded, semi-transparent line; the colour
  // fills the lower 24 bits.
  ps1_w32(p + 4, ca | 0x52000000u);
  ps1_w32(p + 8, xy(b));
  ps1_w32(p + 12, cb);
  // The depths of both ends share a word: the z of a in the upper half, that of b in the lower.
  ps1_w32(p + 16, static_cast<u32>(c_u16(ps1_load<i16>(a + 4))) << 16 | c_u16(ps1_load<i16>(b + 4)));
  // A GPU draw mode word that selects additive blending, background plus foreground.
  ps1_w32(p + 24, 0xE1000020u);
}

}  // namespace

// Overlay 08: the homing shot. It keeps the marker the screen pick took for
// it while its target goes on registering spheres.
namespace shl_08 {

i32 Shl08_initialize_homing_shot(Ps1Address shot) {
  shot_setup(shot, 6, kHomingShotProbe);
  ShotRecord& s = shot_rec(shot);
  // The spread is uneven: (0..7) * 2 - 8 gives -8 to +6 in steps of 2, where 4096 is a full turn.
  // Pitch and yaw each draw their own random number.
  const i32 pitch = c_add(Camera_get_shot_pitch(), c_sub(c_mul(psyq_rand() & 7, 2), 8));
  const i32 yaw = c_add(s.yaw & 0xFFF, c_sub(c_mul(psyq_rand() & 7, 2), 8));
  GteMatrix& m = ps1_rec<GteMatrix>(shot + kShotMatrix);
  const GteVectorShort angles{c_s16(pitch), c_s16(yaw), 0, 0};
  RotMatrixYXZ(&angles, &m);
  i32 d[3];
  shot_ahead(m, d);
  // The direction is taken before the model is scaled. Taken after, it would be an eighth as long,
  // and so would each frame's move.
  for (u32 a = 0; a < 3; ++a) s.vel[a] = c_s16(d[a]);
  shot_scale(m, 0x200, 0x200, 0x200);
  for (i16& a : s.accel) a = 0;
  shot_positions_from_fx(shot);
  model_from_position(s);
  s.hit_result = 0;
  s.model_colour = 0x808080;
  shot_save_previous(shot);
  // The whole trail starts at the muzzle, so the first lines have no length instead of reaching
  // back to old data in the record.
  for (u32 i = 0; i < kHomingShotTrailPoints; ++i) std::memcpy(ps1_to_host(trail_point(shot, i)), s.pos, 8);
  func_8002F9C4(shot, 0);
  // If the target registered no sphere, the marker is given up at once and the shot flies
  // straight.
  if (holds_marker(s) && target_gone(shot)) {
    shot_release_marker(shot);
    shot_rec(shot).subtype = 0;
  }
  // The slot's range is a life in frames, counted down by the update.
  shot_rec(shot).count_0b = c_u8(Weapon_get_slot_range(kPlayer, kHomingShotWeapon));
  shot_rec(shot).mode = c_u8(shot_rec(shot).mode + 1);
  Shl08_register_collision(shot);
  func_8001A050(kHomingShotSound, shot + 0x14);
  return 0;
}
PC_R4_OVL(shl_08, Shl08_initialize_homing_shot, PLACEHOLDER)

i32 Shl08_update_homing_shot(Ps1Address shot) {
  if (shot_hit_ended(shot, 32)) {
    shot_free(shot);
    release_held_marker(shot);
    Shl08_spawn_impact(shot);
    return 0;
  }
  // Copies from the oldest point down, so each one moves back a place; going upward would spread
  // point 0 over the whole trail. Point 0 then takes the position from before this frame's move.
  for (u32 i = kHomingShotTrailPoints - 1; i > 0; --i)
    std::memcpy(ps1_to_host(trail_point(shot, i)), ps1_to_host(trail_point(shot, i - 1)), 8);
  std::memcpy(ps1_to_host(trail_point(shot, 0)), ps1_to_host(shot + 0x14), 8);
  shot_save_previous(shot);
  ShotRecord& s = shot_rec(shot);
  // Tested before the countdown, so a count of 3 gives three moves and the fourth update frees the
  // shot. Running out of range makes no impact, unlike the end above.
  if (s.count_0b == 0) {
    shot_free(shot);
    release_held_marker(shot);
    return 0;
  }
  --s.count_0b;
  // Steering comes before the move, so a turn takes effect in the same frame. Once the target is
  // gone the shot keeps its last direction.
  if (holds_marker(s)) {
    if (target_gone(shot)) {
      shot_release_marker(shot);
      s.subtype = 0;
    } else {
      steer(shot);
    }
  }
  // vel has length 4096, so speed * 16 turns it into units a frame in 16.16: for a speed of 60,
  // 4096 * 960 = 60 * 65536.
  const i32 f16 = c_mul(ps1_r16(by_level(kHomingShotSpeeds, slot_level(kHomingShotWeapon, 2), 2)), 16);
  for (u32 a = 0; a < 3; ++a) s.pos_fx[a] = c_add(s.pos_fx[a], c_mul(s.vel[a], f16));
  shot_positions_from_fx(shot);
  model_from_position(s);
  // Registered after the move, while the previous position saved above still marks where the step
  // began.
  Shl08_register_collision(shot);
  Shl08_draw_trail(shot);
  return 0;
}
PC_R4_OVL(shl_08, Shl08_update_homing_shot, PLACEHOLDER)

void Shl08_register_collision(Ps1Address shot) {
  shot_register_sweep(shot, kHomingShotRadius,
                      static_cast<u32>(Weapon_get_slot_hit_value(kPlayer, kHomingShotWeapon)) | kShotValueProjectile);
}
PC_R4_OVL(shl_08, Shl08_register_collision, PLACEHOLDER)

Ps1Address Shl08_spawn_impact(Ps1Address shot) {
  // The size byte is chosen by the hit level, column 0, while the speed goes by the range level,
  // column 2.
  return shot_spawn_impact(shot, ps1_r8(by_level(kHomingShotImpactSizes, slot_level(kHomingShotWeapon, 0), 1)));
}
PC_R4_OVL(shl_08, Shl08_spawn_impact, PLACEHOLDER)

void Shl08_draw_trail(Ps1Address shot) {
  const auto colour = [](u32 i) { return ps1_r32(kHomingShotTrailColours + 4 * i); };
  // Counting from the shot, line n runs from colour n + 1 to colour n, so the colour table needs
  // one entry more than the trail has points.
  trail_line(shot + 0x14, colour(1), trail_point(shot, 0), colour(0));
  for (u32 i = 0; i + 1 < kHomingShotTrailPoints; ++i)
    trail_line(trail_point(shot, i), colour(i + 2), trail_point(shot, i + 1), colour(i + 1));
}
PC_R4_OVL(shl_08, Shl08_draw_trail, PLACEHOLDER)

}  // namespace shl_08

// Overlay 07: the pickup attraction. Its record flies nothing and is never a
// hit target; it lasts while the attack clip runs and the slot has energy.
namespace shl_07 {

i32 Shl07_initialize_attraction(Ps1Address record) {
  shot_release_marker(record);
  ShotRecord& s = shot_rec(record);
  s.mode = c_u8(s.mode + 1);
  s.count_0b = 0;
  func_8001A050(kAttractionStartSound, record + 0x14);
  return 0;
}
PC_R4_OVL(shl_07, Shl07_initialize_attraction, PLACEHOLDER)

i32 Shl07_attract_effects(Ps1Address record) {
  ShotRecord& s = shot_rec(record);
  s.count_0b = c_u8(s.count_0b + 1);
  const Ps1Address owner = func_80036294(s.owner);
  i32 p[3];
  for (u32 a = 0; a < 3; ++a) p[a] = ps1_load<i16>(owner + 0x14 + 2 * a);
  const i32 r = Weapon_get_slot_range(kPlayer, kAttractionWeapon);
  // The special level picks the pull: a positive step draws pickups in gradually, zero or less
  // brings them at once.
  const i32 step = ps1_load<i16>(by_level(kAttractionPullSteps, slot_level(kAttractionWeapon, 4), 2));
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const Ps1Address e = kEffectBank0.first + kEffectBank0.size * i;
    const EffectSlot& fx = ps1_rec<EffectSlot>(e);
    if (fx.flags == 0 || fx.kind != kPickupKind || fx.mode > 4) continue;
    i32 d[3];
    bool near = true;
    for (u32 a = 0; a < 3; ++a) {
      d[a] = c_sub(p[a], ps1_load<i16>(e + kEffectPos + 2 * a));
      // One unsigned compare tests both sides, -r <= d <= r. With r = 1000, d = -1001 gives -1,
      // which as unsigned is far above 2000 and fails. The box also bounds the squares summed
      // below.
      near = near && static_cast<u32>(c_add(r, d[a])) <= static_cast<u32>(c_mul(r, 2));
    }
    if (!near) continue;
    const u32 d2 = static_cast<u32>(c_add(c_add(c_mul(d[0], d[0]), c_mul(d[1], d[1])), c_mul(d[2], d[2])));
    if (d2 >= static_cast<u32>(c_mul(r, r))) continue;
    const GteVectorLong way{d[0], d[1], d[2], 0};
    GteVectorShort n{};
    VectorNormalS(&way, &n);
    if (step > 0) {
      std::memcpy(ps1_to_host(kLocalPickupPoint), ps1_to_host(e + kEffectPos), 8);
      // n is a unit way of length 4096 from pickup to player: a step of 40 with n.vx = 2048 moves
      // x by 20. x and z are changed here; y is carried over as it was.
      ps1_store<i16>(kLocalPickupPoint, c_s16(c_add(ps1_load<i16>(e + kEffectPos), c_sra(c_mul(step, n.vx), 12))));
      ps1_store<i16>(kLocalPickupPoint + 4,
                     c_s16(c_add(ps1_load<i16>(e + kEffectPos + 4), c_sra(c_mul(step, n.vz), 12))));
      const Ps1Address row = kEffectCollisionRows + 12 * static_cast<u32>(fx.step);
      Contact_move_effect(kLocalPickupPoint, e + kEffectPos, 1, row);
      // The point is read back after the map move, which was given its address. Copying 6 bytes
      // leaves the pickup's fourth half-word alone.
      std::memcpy(ps1_to_host(e + kEffectPos), ps1_to_host(kLocalPickupPoint), 6);
    } else {
      // Brought to the player at once, a little scattered: one a frame.
      const auto jitter = [](i32 u) { return c_div(c_mul(c_sub(psyq_rand() & 31, 16), u), 4096); };
      // The scatter is -16 to 15 units, scaled by that axis of the way, so a pickup straight along
      // z gets none in x. x draws its random number first.
      const i32 jx = jitter(n.vx);
      const i32 jz = jitter(n.vz);
      ps1_store<i16>(e + kEffectPos, c_s16(c_sub(p[0], jx)));
      ps1_store<i16>(e + kEffectPos + 2, c_s16(c_sub(p[1], kAttractionDropHeight)));
      ps1_store<i16>(e + kEffectPos + 4, c_s16(c_sub(p[2], jz)));
      // Later slots wait for another frame, including any that are also in range.
      break;
    }
  }
  const PlayerRecord& pl = ps1_rec<PlayerRecord>(kPlayer);
  // Checked after the pull, so the last frame still attracts. A change of special weapon ends the
  // record without the end sound; lack of energy or a clip past its end key plays it first.
  if (pl.special_weapon != kAttractionWeapon) {
    shot_free(record);
    return 0;
  }
  if (!shot_held_energy_left(kPlayer, kAttractionWeapon) ||
      pl.upper_word[0] > ps1_r8(kWeaponActionRows + 12 * kAttractionWeapon + kWeaponEndKey)) {
    func_8001A050(kAttractionEndSound, record + 0x14);
    shot_free(record);
  }
  return 0;
}
PC_R4_OVL(shl_07, Shl07_attract_effects, PLACEHOLDER)

void func_800D8C20() {}
PC_R4_OVL(shl_07, func_800D8C20, 0x800D8C20)

}  // namespace shl_07

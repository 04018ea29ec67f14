/*
 * Aims the player at a target or by the pad, finds objects within reach or in front, measures
 * directions between records and places new shots at a weapon joint. Actor_action_aim_target
 * chooses between automatic and manual aiming anew on each call, and both paths finish by passing
 * the pitch to the camera. Angles count 4096 to the turn, and yaw 0 looks toward -z.
 * Actor_seek_target stores the sine and cosine of the yaw in scratch memory before
 * Actor_probe_reach_box reads them, so that probe depends on the store having run first.
 */
#include "game/actors/player_aim.h"

#include <cstdlib>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

PlayerRecord& rec(Ps1Address r) { return ps1_rec<PlayerRecord>(r); }
GameStateBlock& game() { return ps1_rec<GameStateBlock>(kGameStateBlockAddr); }
i32 imin(i32 a, i32 b) { return a < b ? a : b; }
i32 imax(i32 a, i32 b) { return a > b ? a : b; }

// Either top bit of weapon_action counts as running; where both are set, manual_aim reads 0x40
// first and so takes the special weapon's row.
bool weapon_running(const PlayerRecord& p) { return (p.weapon_action & 0xC0) != 0; }

// Turning while aiming: masks 3 and 5 against masks 2 and 4; 0 none or both, 1 or 2 one side.
bool one_turn_side(Ps1Address r) {
  const bool up = player_held(r, c_u16(player_mask(r, 3) | player_mask(r, 5)));
  const bool down = player_held(r, c_u16(player_mask(r, 2) | player_mask(r, 4)));
  return up != down;
}

bool held_weapon_blocks_turn(Ps1Address r) {
  const PlayerRecord& p = rec(r);
  // One held button is enough to block: row byte +4 is looked up for the special weapon under mask
  // 12 and for the normal one under mask 11.
  return (player_held_n(r, 12) && weapon_row_byte(c_u8(p.special_weapon), 4) == 0) ||
         (player_held_n(r, 11) && weapon_row_byte(p.normal_weapon, 4) == 0);
}

void auto_aim(Ps1Address r, Ps1Address target) {
  const i32 b = Math_bearing_between_positions(r + 0x14, target + 0x14) & 0xFFF;
  rec(r).held_heading = c_s16(b);
  // Wraps the difference to the short way round. With yaw 100 and bearing 4000 it is 196, not
  // -3900, so the turn below goes down through 0 by 128 instead of up through most of a circle.
  i32 diff = c_sub(rec(r).angle[1], b) & 0xFFF;
  if (diff > 2048) diff -= 4096;
  if (!weapon_running(rec(r))) {
    Actor_turn_heading(r, diff, 1);
  } else if (!held_weapon_blocks_turn(r)) {
    PlayerRecord& p = rec(r);
    // While a weapon runs, the yaw moves a fixed 128 per call; a remainder of 127 or less snaps
    // onto the bearing, so it cannot swing past and back.
    if (std::abs(diff) > 127) {
      const i32 step = diff > 0 ? -128 : 128;
      p.turn_speed = c_s16(step);
      p.angle[1] = c_s16(c_add(p.angle[1], step));  // not wrapped
    } else {
      p.angle[1] = c_s16(b);
      p.turn_speed = 0;
    }
  }
  const i32 t = c_sub(Math_pitch_between_positions(r + 0x14, target + 0x14), 3072);
  PlayerRecord& p = rec(r);
  const i32 pitch = p.aim_pitch;
  i32 k = p.aim_pitch_accel;
  // The pitch speed k ramps by 4 up to 64 and lands exactly on the target. From pitch 0 toward 10
  // it goes 4, then 10, because the 6 left is within k = 8. When the target lies the other way,
  // one call sets k to 0 without moving the pitch.
  if (t == pitch) {
    k = 0;
  } else if (t > pitch) {
    if (k < 0) {
      k = 0;
    } else {
      k = imin(k + 4, 64);
      p.aim_pitch = c_s16(imin(t - pitch <= k ? t : pitch + k, 448));
    }
  } else if (k > 0) {
    k = 0;
  } else {
    k = imax(k - 4, -64);
    p.aim_pitch = c_s16(imax(t - pitch >= k ? t : pitch + k, -448));
  }
  p.aim_pitch_accel = c_s16(k);
  Camera_set_aim_pitch(p.aim_pitch);
}

u16 pitch_mask(Ps1Address r) { return player_mask(r, game().aim_inverted != 0 ? 1 : 0); }

void manual_aim(Ps1Address r) {
  // Actor_aim_pitch_step lowers the pitch whenever its mask is not held, so it may run only while
  // one of the two pitch buttons is down; otherwise the aim would sink by itself.
  if (player_held_n(r, 0) || player_held_n(r, 1))
    Actor_aim_pitch_step(r, 2, 64, pitch_mask(r));
  else
    rec(r).aim_pitch_rate = 0;
  Camera_set_aim_pitch(rec(r).aim_pitch);
  // Clears the automatic ramp, so a switch back to automatic aiming starts again from rest.
  rec(r).aim_pitch_accel = 0;
  const PlayerRecord& p = rec(r);
  if (!weapon_running(p)) {
    Actor_aim_turn_step(r, 4, 72, 1);
    return;
  }
  const u32 weapon = (p.weapon_action & 0x40) ? c_u8(p.special_weapon) : p.normal_weapon;
  // A running weapon permits turning only when its row byte +6 is non-zero. This path requests no
  // turning clip, which leaves the weapon's animation alone.
  if (weapon_row_byte(weapon, 6) != 0 && one_turn_side(r))
    Actor_turn_accel(r, 4, 72, c_u16(player_mask(r, 3) | player_mask(r, 5)));
  else
    rec(r).turn_speed = 0;
}

// One reach candidate: the smallest non-zero distance wins, ties keep the first.
void consider(Ps1Address r, Ps1Address cand, Ps1Address pos, Ps1Address angles, i32& best, Ps1Address& winner) {
  // Both low flag bits must be set and a box present. The probe answers 0 for a miss, so 0 must
  // not compete as the shortest distance.
  if ((ps1_r8(cand) & 3) != 3) return;
  const Ps1Address box = ps1_r32(cand + 0x10);
  if (box == 0) return;
  const i32 d = Actor_probe_reach_box(r, pos, angles, box);
  if (d != 0 && (winner == 0 || d < best)) {
    best = d;
    winner = cand;
  }
}

// Packs signs and cone tests into six bits: 0x01, 0x04 and 0x10 mark negative x, y and z, the
// others compare two axes. The window holds exponents: at 9 the axes compare one to one, so 0x02
// means z above |x|, a 45 degree cone; at 8, z must exceed twice |x|.
i32 direction_bits(Ps1Address window, const GteVectorLong& v) {
  const i32 w0 = ps1_load<i16>(window), w2 = ps1_load<i16>(window + 2), w4 = ps1_load<i16>(window + 4);
  const i32 ax = std::abs(v.vx), ay = std::abs(v.vy), az = std::abs(v.vz);
  // a x 2^(9 - w): a fraction of a for exponents above 9 (compared with a
  // whole number, the truncating shift gives the same answer).
  auto scaled = [](i32 a, i32 w) {
    if (w <= 9) return c_sll(a, static_cast<u32>(9 - w));
    // Shifting by 32 or more is undefined in C++, so large exponents give their limit, 0,
    // directly.
    return w - 9 >= 31 ? 0 : a >> (w - 9);
  };
  i32 bits = 0;
  if (v.vx < 0) bits |= 0x01;
  if (v.vz >= 0 && scaled(ax, w0) < v.vz) bits |= 0x02;
  if (v.vy < 0) bits |= 0x04;
  if (scaled(ay, w2) < az) bits |= 0x08;
  if (v.vz < 0) bits |= 0x10;
  if (scaled(az, w4) < ax) bits |= 0x20;
  return bits;
}

i32 probe_between(Ps1Address from, Ps1Address to, Ps1Address window, Ps1Address out, i32 yaw) {
  GteMatrix m{};  // RotMatrixY turns the matrix it is given: start from the identity
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  // Turns the offset into the record's own frame with ahead as +z. At yaw 0, something 100 units
  // ahead has offset z -100, and the half turn of 2048 makes it +100.
  RotMatrixY(c_sub(2048, yaw), &m);
  // The console hands the offset over as a short vector.
  const GteVectorLong d{c_s16(c_sub(ps1_load<i16>(to), ps1_load<i16>(from))),
                        c_s16(c_sub(ps1_load<i16>(to + 2), ps1_load<i16>(from + 2))),
                        c_s16(c_sub(ps1_load<i16>(to + 4), ps1_load<i16>(from + 4))), 0};
  GteVectorLong v{};
  ApplyMatrixLV(&m, &d, &v);
  ps1_w32(out, static_cast<u32>(v.vx));
  ps1_w32(out + 4, static_cast<u32>(v.vy));
  ps1_w32(out + 8, static_cast<u32>(v.vz));
  return direction_bits(window, v);
}

}  // namespace

void Actor_action_aim_target(Ps1Address record) {
  {
    PlayerRecord& p = rec(record);
    // The reset runs once per action and falls through, so aiming already starts on the same call.
    if (p.step == 0) {
      p.step = 1;
      p.vel[0] = p.vel[1] = p.vel[2] = 0;
      p.aim_pitch = 0;
      p.held_heading = 0;
      p.aim_pitch_accel = 0;
    }
  }
  const Ps1Address target = ps1_r32(kAutoAimTargetAddr);
  const u8 variant = game().no_select_screens;  // the play variant
  bool automatic = target != 0 && (ps1_r32(kHudDrawMask) & 2) != 0 && game().manual_aim == 0;
  // The button works in opposite senses: in variant 0 holding mask 13 gives up automatic aim, in
  // variant 1 holding mask 14 is required for it. Other variants keep it on.
  // Actor_manual_aim_requested must stay in step with this choice.
  if (automatic) {
    if (variant == 0)
      automatic = !player_held_n(record, 13);
    else if (variant == 1)
      automatic = player_held_n(record, 14);
  }
  if (automatic)
    auto_aim(record, target);
  else
    manual_aim(record);
}
PC_R4_FN(Actor_action_aim_target, PLACEHOLDER)

void Actor_aim_pitch_step(Ps1Address record, i32 step, i32 limit, u32 mask) {
  PlayerRecord& p = rec(record);
  i32 rate = p.aim_pitch_rate;
  if (player_held(record, c_u16(mask))) {
    // Reversing direction first spends a call at rate 0. With step 2 and limit 64, full speed
    // takes 32 calls, and the pitch itself stops at 512 either way.
    rate = rate < 0 ? 0 : imin(rate + step, limit);
    p.aim_pitch = c_s16(imin(p.aim_pitch + rate, 512));
  } else {
    rate = rate > 0 ? 0 : imax(rate - step, -limit);
    p.aim_pitch = c_s16(imax(p.aim_pitch + rate, -512));
  }
  p.aim_pitch_rate = c_s16(rate);
}
PC_R4_FN(Actor_aim_pitch_step, PLACEHOLDER)

void Actor_aim_pitch_from_input(Ps1Address record, i32 step, i32 limit) {
  if (player_held_n(record, 0) || player_held_n(record, 1))
    Actor_aim_pitch_step(record, step, limit, pitch_mask(record));
  else
    rec(record).aim_pitch_rate = 0;
}
PC_R4_FN(Actor_aim_pitch_from_input, PLACEHOLDER)

i32 Actor_aim_turn_step(Ps1Address record, i32 step, i32 limit, i32 with_clip) {
  // No side or both sides held stops the turn and returns 0. With with_clip 0 the animation is
  // left as it is.
  if (!one_turn_side(record)) {
    if (with_clip != 0) Actor_anim_request(record, 0, 0, 0);
    rec(record).turn_speed = 0;
    return 0;
  }
  const i32 t = Actor_turn_accel(record, step, limit, c_u16(player_mask(record, 3) | player_mask(record, 5)));
  if (with_clip != 0) Actor_anim_request(record, 13, 0, 0);
  return t;
}
PC_R4_FN(Actor_aim_turn_step, PLACEHOLDER)

i32 Actor_manual_aim_requested(Ps1Address record) {
  if (game().manual_aim != 0) return 1;
  switch (game().no_select_screens) {  // the play variant
    case 0:
      return player_held_n(record, 13) ? 1 : 0;
    case 1:
      return player_held_n(record, 14) ? 0 : 1;
    default:
      return 0;
  }
}
PC_R4_FN(Actor_manual_aim_requested, PLACEHOLDER)

i32 Actor_seek_target(Ps1Address record) {
  if (func_8003A13C() != 0) return 0;
  {
    const PlayerRecord& p = rec(record);
    // This early return leaves reach_target as it was, unlike the release of mask 9 or being
    // airborne, which clears it.
    if ((p.weapon_action & 0xC0) != 0 || p.weapon_followup != 0) return 0;
    ps1_store<i16>(kScratchReachSin, c_s16(rsin(p.angle[1])));
    ps1_store<i16>(kScratchReachCos, c_s16(rcos(p.angle[1])));
    if (!player_held_n(record, 9) || p.airborne != 0) {
      rec(record).reach_target = 0;
      return 0;
    }
  }
  i32 best = 0;
  Ps1Address winner = 0;
  // One best and one winner run through the four pools, so on equal distances the earlier pool and
  // slot win.
  for (u32 i = 0; i < kPool20.slots; ++i) {
    const Ps1Address c = kPool20.first + kPool20.size * i;
    consider(record, c, c + 0x14, c + 0x54, best, winner);
  }
  for (u32 i = 0; i < kPool40.slots; ++i) {
    const Ps1Address c = kPool40.first + kPool40.size * i;
    consider(record, c, c + 0x14, c + 0x54, best, winner);
  }
  for (u32 i = 0; i < kPool60.slots; ++i) {
    const Ps1Address c = kPool60.first + kPool60.size * i;
    if (ps1_r8(c + 2) < 0x80) consider(record, c, c + 0x14, c + 0x54, best, winner);
  }
  for (u32 i = 0; i < kPoolE0.slots; ++i) {
    const Ps1Address c = kPoolE0.first + kPoolE0.size * i;
    consider(record, c, c + ((ps1_r8(c) & 4) ? 0x38 : 0x1C), 0, best, winner);
  }
  PlayerRecord& p = rec(record);
  if (winner != 0 && best < kReachLimit) {
    p.reach_distance = c_s16(best);
    p.reach_target = winner;
    return 1;
  }
  p.reach_target = 0;
  return 0;
}
PC_R4_FN(Actor_seek_target, PLACEHOLDER)

i32 Actor_probe_reach_box(Ps1Address record, Ps1Address point, Ps1Address angles, Ps1Address box) {
  const ReachBox& rb = ps1_rec<ReachBox>(box);
  const i32 x0 = rb.x0, x2 = rb.x1, z0 = rb.z0, z2 = rb.z1, y_near = rb.y0, y_far = rb.y1;
  const i32 px = ps1_load<i16>(point), py = ps1_load<i16>(point + 2), pz = ps1_load<i16>(point + 4);
  // The box centre, turned about the candidate's point by its angles.
  GteVectorShort a{0, 0, 0, 0};
  if (angles != 0) a = {ps1_load<i16>(angles), ps1_load<i16>(angles + 2), ps1_load<i16>(angles + 4), 0};
  GteMatrix m{};
  RotMatrixYXZ(&a, &m);
  // Only the box centre is turned by the candidate's angles; the half extents used below stay
  // along the world axes.
  const GteVectorLong rel{c_div(c_add(x0, x2), 2), 0, c_div(c_add(z0, z2), 2), 0};
  GteVectorLong c{};
  ApplyMatrixLV(&m, &rel, &c);
  const i32 cx = c_add(c.vx, px), cy = c_add(c.vy, py), cz = c_add(c.vz, pz);

  const PlayerRecord& p = rec(record);
  const i32 s = ps1_load<i16>(kScratchReachSin), co = ps1_load<i16>(kScratchReachCos);
  const i32 half_x = c_div(c_sub(x2, x0), 2), half_z = c_div(c_sub(z2, z0), 2);
  const i32 y_lo = c_sub(p.pos[1], y_far), y_hi = c_sub(p.pos[1], y_near);
  // Tests three points ahead of the player, at 80, 128 and 176 units, with margins of 12, 24 and
  // 36 added to the box. The first that fits returns the distance from the player to the centre,
  // not from the tested point.
  for (i32 h = 12; h <= 36; h += 12) {
    const i32 l = 4 * h + 32;
    const i32 tx = c_sub(p.pos[0], c_div(c_mul(s, l), 4096));
    const i32 tz = c_sub(p.pos[2], c_div(c_mul(co, l), 4096));
    if (cx < tx - half_x - h || cx > tx + half_x + h) continue;
    if (cz < tz - half_z - h || cz > tz + half_z + h) continue;
    if (cy < y_lo || cy > y_hi) continue;
    // Math_horizontal_distance from the record to the turned centre.
    const i32 dx = c_sub(cx, p.pos[0]), dz = c_sub(cz, p.pos[2]);
    return static_cast<i32>(SquareRoot0(c_add(c_mul(dx, dx), c_mul(dz, dz))));
  }
  return 0;
}
PC_R4_FN(Actor_probe_reach_box, PLACEHOLDER)

Ps1Address Actor_select_forward_target(Ps1Address record, i32 angle, u32 limit, i32 minimum) {
  const PlayerRecord& p = rec(record);
  const i32 facing = c_add(p.angle[1], p.body_yaw_offset);
  const i32 fx = -rsin(facing), fz = -rcos(facing);
  const i32 sx = -rsin(c_add(facing, angle)), sz = -rcos(c_add(facing, angle));
  i32 best = 0;
  Ps1Address chosen = 0;
  for (const ObjectPool* pool : {&kPool20, &kPool40}) {
    for (u32 i = 0; i < pool->slots; ++i) {
      const Ps1Address c = pool->first + pool->size * i;
      if ((ps1_r8(c) & 3) == 0 || ps1_r32(c + 0x80) > limit) continue;
      const GteVectorLong d{c_sub(ps1_load<i16>(c + 0x14), p.pos[0]), 0, c_sub(ps1_load<i16>(c + 0x18), p.pos[2]), 0};
      GteVectorShort n{};
      VectorNormalS(&d, &n);
      // Drops candidates behind a line square to facing plus `angle`, then ranks the rest by how
      // straight ahead they are. 4096 is dead ahead, so a minimum of 3547 allows about 30 degrees.
      // As best starts at 0, a negative minimum still admits nothing at or behind the side.
      if (c_sra(c_add(c_mul(n.vx, sx), c_mul(n.vz, sz)), 12) < 0) continue;
      const i32 dot = c_sra(c_add(c_mul(n.vx, fx), c_mul(n.vz, fz)), 12);
      if (dot >= minimum && dot > best) {
        best = dot;
        chosen = c;
      }
    }
  }
  return chosen;
}
PC_R4_FN(Actor_select_forward_target, PLACEHOLDER)

i32 Actor_probe_player_direction(Ps1Address record, Ps1Address other, Ps1Address window, Ps1Address out, i32 yaw) {
  return probe_between(record + 0x14, other + 0x14, window, out, yaw);
}
PC_R4_FN(Actor_probe_player_direction, PLACEHOLDER)

i32 Actor_probe_player_from_heading(Ps1Address record, Ps1Address other, Ps1Address window, Ps1Address out) {
  return probe_between(record + 0x14, other + 0x14, window, out, ps1_load<i16>(record + 0x56));
}
PC_R4_FN(Actor_probe_player_from_heading, PLACEHOLDER)

i32 Actor_probe_target_direction(Ps1Address record, Ps1Address other, Ps1Address window, Ps1Address out) {
  return probe_between(record + 0xC4, other + 0xC4, window, out, ps1_load<i16>(record + 0x56));
}
PC_R4_FN(Actor_probe_target_direction, PLACEHOLDER)

ShotStart Player_start_shot(Ps1Address player, i32 entry, i32 special) {
  const Ps1Address shot = Pool_take_child_effect_slot();
  if (shot == 0) return {false, 0};
  auto& s = ps1_rec<ObjectRecord>(shot);
  s.subtype = 0;
  if (entry >= 0) {
    const u32 link = ps1_r32(kNearObjectQueueAddr + sizeof(NearObjectEntry) * static_cast<u32>(entry) + 8);
    // Keeps the low 23 bits of the link and sets the top bit, so 0x05123456 becomes 0x80123456. A
    // negative slot leaves subtype 0, and 0x80 therefore marks spawn[1] as usable.
    const i32 slot = Nearobj_slot_take(shot, 0x80000000u | (link & 0x7FFFFF));
    ps1_rec<ObjectRecord>(shot).spawn[1] = c_u8(slot);
    if (slot >= 0) ps1_rec<ObjectRecord>(shot).subtype = 0x80;
  }
  PlayerRecord& p = rec(player);
  const u32 weapon = special != 0 ? c_u8(p.special_weapon) : p.normal_weapon;
  const u32 joint = special != 0 ? 4 : 7;
  ObjectRecord& o = ps1_rec<ObjectRecord>(shot);
  o.flags = 1;
  o.kind = weapon_row_byte(weapon, 7);
  for (int a = 0; a < 3; ++a) o.pos[a] = p.joint_pos[joint][a];
  i16& energy = p.weapons[weapon & 0xFF].energy;
  // An energy of 0x7FFF is never counted down, and neither are these four weapons.
  if (energy != 0x7FFF && weapon != 4 && weapon != 7 && weapon != 12 && weapon != 13) energy = c_s16(energy - 1);
  ps1_w16(shot + 0x1A, c_u16(special));  // the side halfword as created
  o.spawn[0] = p.id;
  for (int a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(o.pos[a], 16);
  ps1_store<i16>(shot + 0x64, p.angle[1]);
  return {true, p.angle[1]};
}

i32 Player_start_hit_effect(i32, i32, Ps1Address player, i32 entry, i32 special) {
  return Player_start_shot(player, entry, special).yaw;
}
PC_R4_FN(Player_start_hit_effect, PLACEHOLDER)

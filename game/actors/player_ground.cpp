/*
 * Moves the player on the ground, one step of the current action at a call. Progress is kept in
 * the record, so an action resumes from its step number, where 0 runs the set-up, and finishes by
 * writing a new state and step. Held buttons are read through the record's pad masks; the turn
 * helpers turn them into a turn speed and a new yaw, and Actor_move_local then carries the
 * velocity along the body's facing. The travel quadrant and the body yaw offset must agree, a
 * quarter turn of 1024 to each quadrant, because runs and snap turns work from both.
 */
#include "game/actors/player_ground.h"

#include <algorithm>

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

PlayerRecord& rec(Ps1Address r) { return ps1_rec<PlayerRecord>(r); }
u16 held(Ps1Address r) { return ps1_rec<PlayerRecord>(r).input[0]; }
u16 mask(Ps1Address r, u32 n) { return ps1_rec<PlayerRecord>(r).pad_masks[n]; }
// A mask may carry several buttons, and one of them is enough. The test on pressed buttons below
// follows the same rule, but reads the input half that holds new presses.
bool h(Ps1Address r, u32 n) { return (held(r) & mask(r, n)) != 0; }
bool pr(Ps1Address r, u32 n) { return (ps1_rec<PlayerRecord>(r).input[1] & mask(r, n)) != 0; }
// Exactly one turn mask is held. Both together cancel out and count as no turn.
bool one_turn_mask(Ps1Address r) { return h(r, 2) != h(r, 3); }
bool dash_ability(Ps1Address r) { return (ps1_rec<PlayerRecord>(r).abilities & 2) != 0; }
// Steady steps repeat the same request on each call, so a clip doesn't have to be requested only
// once.
void request(Ps1Address r, i32 clip, i32 frame = 0) { Actor_anim_request(r, clip, frame, 0); }
bool weapon_runs(Ps1Address r) { return Actor_has_weapon_action(r) != 0; }
bool footfall(Ps1Address r) { return (anim_state(r).cue & 0x80) != 0; }
bool clip_ends(Ps1Address r) { return anim_state(r).control == 0xFF; }
void forward_move(Ps1Address r) { Actor_move_local(r, rec(r).vel[0], 0, 0); }

void turn_puff(u32 subtype) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;  // effect pool full
  auto& s = ps1_rec<EffectSlot>(e);
  s.flags = 1;
  s.kind = 0x89;
  s.subtype = c_u8(subtype);
}
// Positive y points down, so adding 16 puts the puff just under the joint. With no free effect
// slot the puff is dropped.
void dust_puff(const PlayerRecord& p, u32 joint) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  auto& s = ps1_rec<EffectSlot>(e);
  s.flags = 3;
  s.kind = 0x83;
  s.pos_a[0] = p.joint_pos[joint][0];
  s.pos_a[1] = c_s16(p.joint_pos[joint][1] + 16);
  s.pos_a[2] = p.joint_pos[joint][2];
}

}  // namespace

// Lends the body's facing to the mover by taking the offset off the yaw, then puts the old yaw
// back. A yaw change made inside the move is therefore lost; turn before or after it.
i32 Actor_move_local(Ps1Address record, i32 forward, i32 vertical, i32 sideways) {
  PlayerRecord& p = rec(record);
  const i16 yaw = p.angle[1];
  p.angle[1] = c_s16(yaw - p.body_yaw_offset);
  func_8002FEA4(record, forward, vertical, sideways);
  p.angle[1] = yaw;
  return p.body_yaw_offset;
}
PC_R4_FN(Actor_move_local, PLACEHOLDER)

i32 Actor_turn_accel(Ps1Address record, i32 step, i32 limit, u32 mask_bits) {
  PlayerRecord& p = rec(record);
  i32 result;
  // Holding none of the mask's bits means turning the other way, not standing still, so call this
  // only when one direction is known to be held. The result is 1 for the mask's direction and 2
  // for the opposite one.
  if ((held(record) & mask_bits) != 0) {
    // Reversing costs one call at speed 0 before the new direction builds up: from -72 with step
    // 4, the speeds are 0, 4, 8 and so on up to the limit.
    if (p.turn_speed < 0) {
      p.turn_speed = 0;
    } else {
      p.turn_speed = c_s16(std::min(c_add(p.turn_speed, step), limit));
      p.turn_accel = c_s16(step);
    }
    result = 1;
  } else {
    if (p.turn_speed > 0) {
      p.turn_speed = 0;
    } else {
      p.turn_speed = c_s16(std::max(c_sub(p.turn_speed, step), c_neg(limit)));
      p.turn_accel = c_s16(c_neg(step));
    }
    result = 2;
  }
  // Yaw wraps at 4096 units to a full turn.
  p.angle[1] = c_s16(c_add(p.angle[1], p.turn_speed) & 0xFFF);
  return result;
}
PC_R4_FN(Actor_turn_accel, PLACEHOLDER)

i32 Actor_turn_accel_from_input(Ps1Address record, i32 step, i32 limit) {
  // Mask 3 is the positive direction. The result 0 means no turn, which the dash uses to choose
  // its clip.
  if (one_turn_mask(record)) return Actor_turn_accel(record, step, limit, mask(record, 3));
  rec(record).turn_speed = 0;
  return 0;
}
PC_R4_FN(Actor_turn_accel_from_input, PLACEHOLDER)

void Actor_turn_by_buttons(Ps1Address record, i32 quadrant) {
  PlayerRecord& p = rec(record);
  const u16* q = p.quadrant_masks[quadrant & 3];
  // Each quadrant row holds the strafe axis and the half of it that gives negative sideways speed,
  // so the same test serves all four running directions.
  const u16 axis = q[2], toward = q[3];
  // A mask is held when any of its bits is: a layout may give one several buttons.
  const bool to = (held(record) & toward) != 0, away = (held(record) & (axis & ~toward)) != 0;
  const bool turning = h(record, 2) || h(record, 3);
  if (to && !away) {
    p.vel[2] = -320;
    // This speed is only left in the record and does not reach the yaw here. A held turn button
    // keeps its own speed.
    if (!turning) p.turn_speed = 64;
  } else if (away && !to) {
    p.vel[2] = 320;
    if (!turning) p.turn_speed = -64;
  } else {
    p.vel[2] = 0;
  }
  Actor_move_local(record, p.vel[0], 0, p.vel[2]);
}
PC_R4_FN(Actor_turn_by_buttons, PLACEHOLDER)

void Actor_action_stand(Ps1Address r) {
  PlayerRecord& p = rec(r);
  if (p.step == 0) {
    p.step = 1;
    p.vel[0] = p.vel[2] = 0;
    // Clears the two lowest bits and keeps the rest, among them 0x40, which picks the weapon clip
    // below.
    p.weapon_action &= 0xFC;
    if (weapon_runs(r)) {
      request(r, (p.weapon_action & 0x40) ? 64 : 96, p.upper_word[0]);
    } else {
      p.weapon_ready |= 1;
      request(r, 0);
    }
    return;
  }
  p.camera_flag = 0;
  p.turn_speed = 0;
  if (!weapon_runs(r)) request(r, 0);
}
PC_R4_FN(Actor_action_stand, PLACEHOLDER)

void Actor_action_walk(Ps1Address r) {
  PlayerRecord& p = rec(r);
  const bool back = p.sub_step == 1;
  if (p.step == 0) {
    p.step = 1;
    p.vel[2] = 0;
    p.vel[0] = back ? -80 : 80;
    p.weapon_action |= 4;
    // While a weapon action runs the walk stays in place: neither this call nor later ones reach
    // the move.
    if (weapon_runs(r)) return request(r, (p.weapon_action & 0x40) ? 64 : 96);
  } else if (weapon_runs(r)) {
    return;
  }
  if (back) {
    request(r, 13);
    // Step and limit are equal, so the turn has full speed at once. Walking back turns twice as
    // fast as walking forward.
    Actor_turn_accel_from_input(r, 64, 64);
  } else {
    request(r, 12);
    Actor_turn_accel_from_input(r, 32, 32);
  }
  if (footfall(r)) Sound_queue_command(144, 0, 0);
  forward_move(r);
}
PC_R4_FN(Actor_action_walk, PLACEHOLDER)

void Actor_action_turn_in_place(Ps1Address r) {
  PlayerRecord& p = rec(r);
  AnimState& a = anim_state(r);
  const u32 q = p.travel_quadrant & 3;
  switch (p.step) {
    case 0: {
      static constexpr u16 kOffsets[4] = {0, 1024, 2048, 0xFC00};
      static constexpr u8 kStarts[4] = {0, 7, 9, 5};
      p.body_yaw_offset = kOffsets[q];
      // The start clip follows the change of quadrant, not the quadrant itself. From quadrant 3 to
      // 0, (0 - 3) & 3 is 1 and gives clip 7; from 1 to 0 it is 3 and gives clip 5. With no
      // change, clip 4 is used for quadrant 0 and clip 0 for the others.
      const u32 turn = (q - p.prev_quadrant) & 3;
      const u8 start = turn != 0 ? kStarts[turn] : (q == 0 ? 4 : 0);
      if (q == 0 && p.prev_quadrant == 0) {
        p.weapon_action |= 4;  // a forward run keeps the weapon action
      } else {
        Actor_action_flags_reset(r);
        p.weapon_action = 4;
      }
      a.clip = start;
      a.prev_clip = 0xFF;
      a.keyframe = 0;
      p.vel[0] = 512;
      p.prev_quadrant = 0;
      p.step = 2;
      Actor_turn_by_buttons(r, static_cast<i32>(q));
      return;
    }
    case 1:
      if (a.keyframe == 1) p.step = 2;
      return;
    case 2:
      // The start clip has to finish before the running clip takes over and turning is allowed;
      // the run itself already moves.
      if (clip_ends(r)) {
        p.weapon_ready |= 1;
        p.camera_flag = 1;
        p.step = 4;
        request(r, 1, q == 1 ? 9 : 0);
      }
      Actor_turn_by_buttons(r, static_cast<i32>(q));
      return;
    case 3:
      if (a.keyframe != 5) return;
      p.camera_flag = 1;
      p.step = 4;
      [[fallthrough]];
    case 4:
      Actor_turn_accel_from_input(r, 40, 40);
      Actor_turn_by_buttons(r, static_cast<i32>(q));
      if (footfall(r)) Sound_queue_command(145, 0, 0);
      return;
    case 5: {
      // Only a run in quadrant 0 can stop without a turning clip. The others play one and wait for
      // its cue in step 6.
      if (q == 0) {
        p.state = 0;
        p.step = 1;  // straight into standing, without its set-up
      } else {
        static constexpr u8 kStops[4] = {0, 8, 10, 6};
        request(r, kStops[q]);
        Actor_action_flags_reset(r);
        p.weapon_action = 0;
        p.step = 6;
      }
      p.accel[0] = 48;
      Actor_turn_by_buttons(r, static_cast<i32>(q));
      return;
    }
    case 6:
      if (a.cue != 1) return;
      p.weapon_ready |= 1;
      // The offset is dropped while the yaw stays, so the body's facing comes round to the yaw at
      // the moment the stop clip gives its cue.
      p.body_yaw_offset = 0;
      p.vel[0] = 0;
      p.turn_speed = 0;
      p.travel_quadrant = 0;
      p.state = 0;
      p.step = 0;
      request(r, 0);
      return;
    default: return;
  }
}
PC_R4_FN(Actor_action_turn_in_place, PLACEHOLDER)

void Actor_action_steer_forward(Ps1Address r) {
  PlayerRecord& p = rec(r);
  AnimState& a = anim_state(r);
  if (p.step == 3 || p.step == 4) {
    if (pr(r, 3)) turn_puff(1);
    if (pr(r, 2)) turn_puff(0);
  }
  switch (p.step) {
    case 0:
      p.weapon_action |= 4;
      request(r, 56);
      p.dash_counter = c_u8(p.dash_counter + 1);
      p.step = 2;
      return;
    case 1:
      if (h(r, 2)) turn_puff(0);
      if (h(r, 3)) turn_puff(1);
      p.step = 2;
      [[fallthrough]];
    case 2:
      // Waits for the clip's cue and counts the calls spent waiting; the forward speed is set only
      // when it comes.
      if (a.cue == 0) {
        p.dash_counter = c_u8(p.dash_counter + 1);
        return;
      }
      p.step = 3;
      p.vel[0] = 832;
      [[fallthrough]];
    case 3:
      if (!clip_ends(r)) return forward_move(r);
      Sound_queue_command(140, 0, 0);
      p.step = 4;
      [[fallthrough]];
    case 4: {
      i32 t, fwd, side;
      // Mask 0 is tested before mask 1, so holding both gives the fast case. More speed goes with
      // a slower turn and less strafe: 1024 forward with turn 16, against 640 with turn 32.
      if (!h(r, 0) && !h(r, 1)) {
        t = Actor_turn_accel_from_input(r, 24, 24), fwd = 832, side = 256;
      } else if (h(r, 0)) {
        t = Actor_turn_accel_from_input(r, 16, 16), fwd = 1024, side = 192;
      } else {
        t = Actor_turn_accel_from_input(r, 32, 32), fwd = 640, side = 320;
        dust_puff(p, 14);
        dust_puff(p, 11);
      }
      i32 clip;
      if (h(r, 4) != h(r, 5)) {
        const bool right = h(r, 5);
        if (right) side = -side;
        // A turn decides the clip before the strafe does. With mask 5 held and no turn, the side
        // becomes negative, the clip is 60 and the turn speed is left at 64.
        clip = t == 1 ? 60 : t == 2 ? 61 : (right ? 60 : 61);
        if (!h(r, 2) && !h(r, 3)) p.turn_speed = right ? 64 : -64;
      } else {
        side = 0;
        clip = t == 1 ? 60 : t == 2 ? 61 : 57;
        if (t == 0) Sound_queue_command(143, 0, 0);
      }
      // With a single turn button the clip always matches it, so this sound comes only when both
      // are held during a strafe.
      if ((clip == 60 && h(r, 2)) || (clip == 61 && h(r, 3))) Sound_queue_command(143, 0, 0);
      request(r, clip);
      p.vel[0] = c_s16(fwd);
      p.vel[2] = c_s16(side);
      Actor_move_local(r, fwd, 0, side);
      p.camera_flag = 1;
      // The dash lasts as long as mask 8 is held and the ability is there. Clip 58 is requested
      // after the steering clip of the same call, and step 5 then slows by 40 a call without the
      // strafe.
      if (!h(r, 8) || !dash_ability(r)) {
        Sound_queue_command(142, 0, 0);
        Sound_queue_command(143, 0, 0);
        request(r, 58);
        p.step = 5;
      }
      return;
    }
    case 5:
      p.vel[0] = c_s16(p.vel[0] - 40);
      Actor_turn_accel_from_input(r, 32, 32);
      forward_move(r);
      if (clip_ends(r)) {
        p.state = 0;
        p.step = 0;
        p.vel[0] = 0;
        p.dash_counter = 0;
      }
      return;
    default: return;
  }
}
PC_R4_FN(Actor_action_steer_forward, PLACEHOLDER)

void Actor_action_held_turn(Ps1Address r) {
  PlayerRecord& p = rec(r);
  if (p.step == 0) {
    p.step = 1;
    p.turn_accel = 0;
    p.camera_flag = 0;
  }
  if (weapon_runs(r)) {
    request(r, (p.weapon_action & 0x80) ? 96 : 64);
  } else if (h(r, 2) && h(r, 3)) {
    request(r, 0);
    p.turn_speed = 0;
    return;
  } else {
    request(r, 13);
  }
  if (!one_turn_mask(r)) {
    p.turn_speed = 0;
  } else if (h(r, 8)) {
    // With mask 8 held the turn is finer, reaching 32 after 16 calls; without it the speed reaches
    // 72 after 18.
    Actor_turn_accel(r, 2, 32, mask(r, 3));
  } else {
    Actor_turn_accel(r, 4, 72, mask(r, 3));
  }
}
PC_R4_FN(Actor_action_held_turn, PLACEHOLDER)

void Actor_action_snap_turn(Ps1Address r) {
  PlayerRecord& p = rec(r);
  if (p.step == 0) {
    // Each step brings its quadrant's offset to 0 in eight calls: 2048 + 8 x 256 and 3072 + 8 x
    // 128 both wrap at 4096, and 1024 - 8 x 128 is 0. The mask remembers the direction that goes
    // with the quadrant.
    switch (p.travel_quadrant) {
      case 2: p.aim_pitch_accel = 256, p.snap_turn_mask = mask(r, 1); break;
      case 3: p.aim_pitch_accel = 128, p.snap_turn_mask = mask(r, 5); break;
      case 1: p.aim_pitch_accel = -128, p.snap_turn_mask = mask(r, 4); break;
      // The step already in place, and no direction kept: a mask left from
      // an earlier turn would lock a direction this turn never held.
      default: p.snap_turn_mask = 0; break;
    }
    p.step = 1;
  }
  const u16 directions = mask(r, 0) | mask(r, 1) | mask(r, 4) | mask(r, 5);
  // Once the direction is let go, or another one joins it, the mask stays 0 for the rest of the
  // turn, even if the button is pressed again.
  if ((held(r) & p.snap_turn_mask) == 0 || (held(r) & directions & ~p.snap_turn_mask) != 0) p.snap_turn_mask = 0;
  // The heading swings onto the body while the body keeps its facing.
  p.angle[1] = c_s16(c_add(p.angle[1], p.aim_pitch_accel) & 0xFFF);
  p.body_yaw_offset = c_u16(c_add(p.body_yaw_offset, p.aim_pitch_accel) & 0xFFF);
  // Only an exact 0 ends the turn, so the offset must be a multiple of the step.
  if (p.body_yaw_offset == 0) {
    p.travel_quadrant = 0;
    p.weapon_ready |= 1;
    p.state = 0;
    p.step = 0;
    p.sub_step = p.snap_turn_mask != 0 ? 1 : 0;
  }
  if (!weapon_runs(r)) {
    p.turn_speed = 0;
    request(r, 0);
  }
}
PC_R4_FN(Actor_action_snap_turn, PLACEHOLDER)

void Actor_action_side_step(Ps1Address r) {
  PlayerRecord& p = rec(r);
  if (p.step == 0) {
    p.weapon_action |= 4;
    p.step = 1;
    p.turn_speed = 0;
  }
  if (h(r, 6) && h(r, 7)) {
    p.vel[2] = 0;
  } else {
    // Anything but mask 6 counts as mask 7, so this action expects one of them to be held.
    const bool six = h(r, 6);
    p.vel[2] = six ? 32 : -32;
    request(r, six ? 15 : 14);
    Actor_move_local(r, 0, 0, p.vel[2]);
  }
  if (anim_state(r).keyframe == 8) Sound_queue_command(149, 0, 0);
}
PC_R4_FN(Actor_action_side_step, PLACEHOLDER)

/*
 * Runs the player's jumps, sideways leap, ledge hang and climb, the push off an obstruction and
 * the poses held for scenes. An action is a small state machine: one call handles the current
 * `step`, and set_action moves to another action by writing `state` and `step` together. The two
 * jumps share Actor_stick_step, which steers, moves and handles landing. Actor_try_ledge_step
 * checks a ledge, lines the player up and leaves the quadrant in sub_step for
 * Actor_action_step_ledge. Y grows downward, so negative vertical speed rises and gravity is
 * added.
 */
#include "game/actors/player_air.h"

#include <algorithm>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

PlayerRecord& rec(Ps1Address r) { return ps1_rec<PlayerRecord>(r); }
u16 held(Ps1Address r) { return rec(r).input[0]; }
bool h(Ps1Address r, u32 n) { return (held(r) & rec(r).pad_masks[n]) != 0; }
bool clip_ends(Ps1Address r) { return anim_state(r).control == 0xFF; }
void restart(Ps1Address r, i32 clip, i32 frame = 0) { Actor_anim_request(r, clip, frame, 1); }
void request(Ps1Address r, i32 clip) { Actor_anim_request(r, clip, 0, 0); }

// sub_step is not touched here; callers whose next action reads it set it themselves.
void set_action(Ps1Address r, u32 action, u32 phase) {
  rec(r).state = c_u8(action);
  rec(r).step = c_u8(phase);
}
void fall_faster(Ps1Address r) { rec(r).vel[1] = c_s16(c_add(rec(r).vel[1], kJumpGravity)); }
// Bit 0 of the abilities is the high jump.
i16 take_off_speed(Ps1Address r) { return (rec(r).abilities & 1) ? -800 : -448; }
void move(Ps1Address r) { Actor_move_local(r, rec(r).vel[0], rec(r).vel[1], rec(r).vel[2]); }
void keep_running_clip(Ps1Address r) { anim_state(r).prev_clip = anim_state(r).clip; }
void set_airborne(PlayerRecord& p, u8 v) { p.airborne = p.unk_75 = v; }

// A rise that is let go early slows by 576 a frame, then the fall starts.
void stop_rise(Ps1Address r, i32 quadrant, i32 clip) {
  // The move comes first, so this call still travels at the old speed. A rise of -800 drops to
  // -224 on one call and to 0 with the fall clip on the next; one of -448 ends at once.
  Actor_stick_step(r, quadrant);
  PlayerRecord& p = rec(r);
  if (p.vel[1] < -576) {
    p.vel[1] = c_s16(p.vel[1] + 576);
    return;
  }
  restart(r, clip);
  p.step = 5;
  p.vel[1] = 0;
}

void start_pose(Ps1Address r, i32 clip) {
  // Acts once; on later calls the pose simply holds until something else changes the action.
  if (rec(r).step != 0) return;
  anim_state(r).keyframe = 0;
  restart(r, clip);
  rec(r).step = 1;
}

// The facing quadrant of the body (0 toward -z, 1 -x, 2 +z, 3 +x) and the
// axes it gives: the wall axis it faces along, and the one across it.
struct Facing {
  u32 quadrant;
  u32 wall, across;  // 0 x, 2 z
};
Facing facing(u32 quadrant) {
  const u32 q = quadrant & 3;
  return (q & 1) ? Facing{q, 0, 2} : Facing{q, 2, 0};
}
// The probe record's extents along an axis: lower at +0 (x) or +4 (z), upper at +2 or +6.
i32 extent(const PlayerRecord& p, u32 axis, bool upper) {
  return ps1_load<i16>(p.collision_vec + 2 * axis + (upper ? 2 : 0));
}
// The wall-axis coordinate just beyond the wall face at `at`.
i32 beyond_face(const PlayerRecord& p, const Facing& f, i32 at) {
  // Shifts by the box extent plus 1, so the probe box lies past the face. With extents -40 and 40
  // and a face at 1000, facing +z gives 1041 and facing -z gives 959.
  return f.quadrant >= 2 ? c_add(c_add(at, extent(p, f.wall, true)), 1) : c_sub(c_add(at, extent(p, f.wall, false)), 1);
}
// Floor height under a point above the ledge, seen with the record's probe box.
i32 floor_at(Ps1Address r, const Facing& f, i32 wall_at, i32 across_at, i32 y) {
  const PlayerRecord& p = rec(r);
  i16 v[4] = {0, c_s16(y), 0, 0};
  v[f.wall] = c_s16(wall_at);
  v[f.across] = c_s16(across_at);
  // The point sits in one shared scratch slot, so each call overwrites the last one.
  std::memcpy(ps1_to_host(kLocalLedgePoint), v, sizeof v);
  return func_80048EA4(kLocalLedgePoint, p.collision_vec, 0, p.id);
}
void set_y(PlayerRecord& p, i32 y) {
  // Whole and 16.16 positions must change together, or the next use of the fixed-point value would
  // bring back the old height.
  p.pos[1] = c_s16(y);
  p.pos_fx[1] = c_sll(y, 16);
}

}  // namespace

void Actor_stick_step(Ps1Address record, i32 quadrant) {
  PlayerRecord& p = rec(record);
  const u16* m = p.quadrant_masks[quadrant & 3];
  const u16 axis_a = m[0], dir_a = m[1], axis_b = m[2], dir_b = m[3];
  const u16 on_a = held(record) & axis_a, on_b = held(record) & axis_b;
  // Equality with one side's mask means that side is held alone. Speed then changes by 40 up to
  // 640; with neither or both sides held it carries on unchanged. A run entering at 768 is cut to
  // 640 once this side is pressed.
  if (on_a != 0 && on_a == dir_a)
    p.vel[0] = c_s16(std::min(p.vel[0] + 40, 640));
  else if (on_a != 0 && on_a == (axis_a & ~dir_a))
    p.vel[0] = c_s16(std::max(p.vel[0] - 40, -640));
  if (on_b != 0 && on_b == dir_b)
    p.vel[2] = c_s16(std::max(p.vel[2] - 32, -256));
  else if (on_b != 0 && on_b == (axis_b & ~dir_b))
    p.vel[2] = c_s16(std::min(p.vel[2] + 32, 256));
  else if (on_b != 0)
    p.vel[2] = 0;  // both sides held
  if (h(record, 2) != h(record, 3))
    Actor_turn_accel(record, 4, 32, p.pad_masks[3]);
  else
    p.turn_speed = 0;
  move(record);
  // Airborne is read after the move, so touching ground ends the action on this same call, with a
  // landing clip chosen by the action it came from.
  if (p.airborne != 0) return;
  restart(record, p.state == 7 ? 19 : 22);
  Sound_queue_command(147, 0, 0);
  set_action(record, 8, 6);
}
PC_R4_FN(Actor_stick_step, PLACEHOLDER)

void Actor_action_jump(Ps1Address record) {
  PlayerRecord& p = rec(record);
  const i32 q = p.travel_quadrant;
  switch (p.step) {
    case 0:
      p.travel_quadrant = 0;
      p.body_yaw_offset = 0;
      p.turn_speed = 0;
      p.step = 1;
      // Sideways speed survives the crouch only if mask 4 or 5 is held as the jump begins.
      if (!h(record, 4) && !h(record, 5)) p.vel[2] = 0;
      Actor_action_flags_reset(record);
      restart(record, 16);
      return;
    case 1:
      if (!clip_ends(record)) return;  // the crouch
      p.airborne = 1;
      keep_running_clip(record);
      p.step = 2;
      p.vel[1] = take_off_speed(record);
      p.weapon_ready |= 1;
      restart(record, 17);
      Actor_stick_step(record, 0);
      Sound_queue_command(146, 0, 0);
      return;
    case 2:
      Actor_stick_step(record, q);
      // Holding mask 10 lets gravity alone shape the rise. Letting go leads to step 3, which no
      // longer reads the button, so pressing again cannot resume the rise.
      if (h(record, 10)) {
        fall_faster(record);
        if (p.vel[1] >= 0) {
          restart(record, 18);
          p.step = 4;
        }
      } else {
        p.step = 3;
      }
      return;
    case 3:
      stop_rise(record, q, 18);
      return;
    case 4:
      restart(record, 18);
      p.step = 5;
      Actor_stick_step(record, q);
      fall_faster(record);
      return;
    case 5:
      Actor_stick_step(record, q);
      fall_faster(record);
      return;
    default:
      return;
  }
}
PC_R4_FN(Actor_action_jump, PLACEHOLDER)

void Actor_action_jump_land(Ps1Address record) {
  PlayerRecord& p = rec(record);
  const i32 q = p.travel_quadrant;
  switch (p.step) {
    case 0:
      p.airborne = 1;
      p.camera_flag = 1;
      keep_running_clip(record);
      // Goes straight to step 2: this jump has no crouch and keeps the forward speed and quadrant
      // it came with.
      p.step = 2;
      p.vel[1] = take_off_speed(record);
      if ((held(record) & p.quadrant_masks[q & 3][2]) == 0) p.vel[2] = 0;
      p.weapon_ready |= 1;
      restart(record, 20);
      Actor_stick_step(record, q);
      Sound_queue_command(146, 0, 0);
      return;
    case 1:
    case 2:
      Actor_stick_step(record, q);
      if (h(record, 10)) {
        fall_faster(record);
        if (p.vel[1] >= 0) {
          restart(record, 21);
          // Steps 1 and 2 share this code and differ in where they lead: at the top, step 1 goes
          // to 4 and step 2 to 5; on release, step 1 goes to 2 and step 2 to 3.
          p.step = c_u8(p.step + 3);
        }
      } else {
        p.step = c_u8(p.step + 1);
      }
      return;
    case 3:
      stop_rise(record, q, 21);
      return;
    case 4:  // after a ceiling
      restart(record, 18);
      p.step = 5;
      p.vel[0] = 512;
      Actor_stick_step(record, q);
      fall_faster(record);
      return;
    case 5:
      Actor_stick_step(record, q);
      fall_faster(record);
      return;
    case 6: {  // landed
      if (!clip_ends(record)) return;
      Actor_action_flags_reset(record);
      static constexpr u32 kDirectionMask[4] = {0, 4, 1, 5};
      static constexpr u8 kLandingClip[4] = {42, 43, 45, 44};
      // Holding mask 8 rules out the running exit below, even when the quadrant or dash count
      // refuses the dash. The landing clip then plays instead.
      if (h(record, 8)) {
        if (q == 0 && p.dash_counter > 16) {
          set_action(record, 3, 1);
          p.vel[0] = 768;
          p.vel[2] = 0;
          request(record, 59);
          return;
        }
      } else if (h(record, kDirectionMask[q & 3])) {
        set_action(record, 2, 2);
        p.sub_step = 0;
        p.vel[0] = 512;
        p.vel[1] = 0;
        request(record, 23);
        return;
      }
      request(record, kLandingClip[q & 3]);
      p.step = 7;
      return;
    }
    case 7:
      if (!clip_ends(record)) return;
      set_action(record, 0, 0);
      p.vel[0] = p.vel[2] = 0;
      p.weapon_ready |= 1;
      p.dash_counter = 0;
      request(record, 0);
      p.travel_quadrant = 0;
      p.body_yaw_offset = 0;
      p.turn_speed = 0;
      return;
    default:
      return;
  }
}
PC_R4_FN(Actor_action_jump_land, PLACEHOLDER)

void Actor_action_leap_sideways(Ps1Address record) {
  PlayerRecord& p = rec(record);
  const bool negative = p.sub_step != 0;  // parameter 1 leaps toward negative sideways
  switch (p.step) {
    case 0:
      p.hit_state = -1;  // no hit reactions through the leap
      // Waits for the clip already playing to end, without moving. hit_state stays -1 from here
      // until step 2's clip is over.
      if (!clip_ends(record)) return;
      p.airborne = 1;
      p.vel[0] = p.vel[1] = 0;
      p.step = 1;
      p.vel[2] = negative ? -512 : 512;
      restart(record, negative ? 24 : 25);
      Sound_queue_command(146, 0, 0);
      return;
    case 1:
      // Set again on each call of the leap, so ground contact on the way cannot cut it short; step
      // 2 trusts the flag only once its clip has ended.
      p.airborne = 1;
      if (clip_ends(record)) {
        p.step = 2;
        p.vel[2] = 0;
        p.vel[0] = 512;
        p.vel[1] = -128;
        // The sideways push becomes forward speed with the body a quarter turn off the heading;
        // 0xFC00 is -1024 as a signed halfword. The matching quadrant makes later steering use the
        // right masks.
        p.body_yaw_offset = negative ? c_s16(0xFC00) : 1024;
        p.travel_quadrant = negative ? 3 : 1;
        restart(record, 26);
      }
      break;
    case 2:
      fall_faster(record);
      if (!clip_ends(record)) {
        p.airborne = 1;
        break;
      }
      p.hit_state = 0;
      if (p.airborne != 0) {
        p.step = 3;
        restart(record, 28);
      } else {
        p.step = 4;
        p.vel[1] = 0;
        restart(record, 27);
      }
      break;
    case 3:
      fall_faster(record);
      if (p.airborne == 0) {
        p.step = 4;
        p.vel[1] = 0;
        // Enters the landing clip at the keyframe reached in the current one, so the pose does not
        // jump back to the start.
        restart(record, 27, anim_state(record).keyframe);
      } else if (clip_ends(record)) {
        // Still in the air when the clip runs out: carries on as a plain fall in action 7.
        restart(record, 18);
        set_action(record, 7, 5);
      }
      break;
    case 4:
      if (anim_state(record).cue == 1) {
        p.vel[2] = negative ? 192 : -192;
        Sound_queue_command(147, 0, 0);
        set_action(record, 8, 6);
        return;
      }
      break;
    default:
      break;
  }
  move(record);
}
PC_R4_FN(Actor_action_leap_sideways, PLACEHOLDER)

void Actor_action_clear_obstruction(Ps1Address record) {
  PlayerRecord& p = rec(record);
  switch (p.step) {
    case 0: {  // every frame on the part: pushed down and off it by the code
      static constexpr i8 kPush[9][2] = {{0, 0},    {0, -24},  {0, 24},    {24, 0}, {-24, 0},
                                         {12, -12}, {-12, 12}, {-12, -12}, {12, 12}};
      const u8 code = p.sub_step;
      // Guards the table; other codes push nothing. Code 5, for example, moves 32 down, 12 along
      // +x and 12 along -z. Step 0 does not advance itself, so the push repeats until the step is
      // changed elsewhere.
      if (code >= 1 && code <= 8) {
        p.pos_fx[1] = c_add(p.pos_fx[1], c_sll(32, 16));
        p.pos_fx[0] = c_add(p.pos_fx[0], c_sll(kPush[code][0], 16));
        p.pos_fx[2] = c_add(p.pos_fx[2], c_sll(kPush[code][1], 16));
      }
      // With no effect slot free, only the effect is skipped.
      if (const Ps1Address e = func_80031618(); e != 0) {
        auto& s = ps1_rec<EffectSlot>(e);
        s.flags = 3;
        s.kind = 0x83;
        s.pos_a[0] = p.pos[0];
        s.pos_a[1] = c_s16(p.pos[1] + 16);
        s.pos_a[2] = p.pos[2];
      }
      func_80030150(record + 0x1C, record + 0x14);
      request(record, 18);
      p.vel[0] = p.vel[1] = p.vel[2] = 0;
      return;
    }
    case 1:  // the first frame off the part
      restart(record, 19);
      p.step = 2;
      return;
    case 2:
      if (clip_ends(record)) set_action(record, 8, 6);
      return;
    default:
      return;
  }
}
PC_R4_FN(Actor_action_clear_obstruction, PLACEHOLDER)

i32 Actor_try_ledge_step(Ps1Address record) {
  PlayerRecord& p = rec(record);
  if (p.airborne == 0 || p.vel[1] <= 0) return 0;
  const i32 foot = ps1_load<i16>(p.collision_vec + 10);
  // Needs at least 48 units between feet and ground. With the foot at 40 and y at 1000, ground at
  // 1080 gives 992 and refuses, while 1100 gives 1012 and passes.
  if (c_sub(c_sub(func_80048E6C(record), foot), 48) < p.pos[1]) return 0;  // the ground is too near
  // Adding 512 rounds to the nearest quarter turn: heading 400 gives quadrant 0, 600 gives 1.
  const i32 heading = c_add(c_sub(p.angle[1], p.body_yaw_offset), 512);
  const Facing f = facing(static_cast<u32>(c_sra(heading, 10)));
  const i32 w = Map_wall_probe_actor(record);
  const i32 d = c_sub(w, p.pos[f.wall]);
  if (d < -64 || d > 64) return 0;
  const i32 y = c_sub(p.pos[1], 152);
  const i32 at = beyond_face(p, f, w);
  const i32 t = floor_at(record, f, at, c_add(p.pos[f.across], extent(p, f.across, false)), y);
  // Both ends of the box must find the same height, so a corner or uneven edge is refused. The top
  // must then lie 105 to 151 units above the player's position.
  if (floor_at(record, f, at, c_add(p.pos[f.across], extent(p, f.across, true)), y) != t) return 0;
  if (t <= y || t >= c_add(p.pos[1], -104)) return 0;
  PlayerRecord& q = rec(record);
  // Adds the same shift to both positions, which keeps the fraction of the fixed-point one.
  q.pos[f.wall] = c_s16(q.pos[f.wall] + d);
  q.pos_fx[f.wall] = c_add(q.pos_fx[f.wall], c_sll(d, 16));
  set_y(q, c_add(t, 152));
  q.angle[1] = c_s16(f.quadrant * 1024);
  q.body_yaw_offset = 0;
  q.travel_quadrant = 0;
  Camera_replace_queued_command(kCameraRecentreCommand);
  set_action(record, 13, 0);
  q.sub_step = c_u8(f.quadrant);
  return 1;
}
PC_R4_FN(Actor_try_ledge_step, PLACEHOLDER)

void Actor_action_step_ledge(Ps1Address record) {
  PlayerRecord& p = rec(record);
  switch (p.step) {
    case 0:
      Actor_action_flags_reset(record);
      request(record, 29);
      Sound_queue_command(159, 0, 0);
      p.step = 1;
      p.dash_counter = 0;
      p.turn_speed = 0;
      p.camera_flag = 0;
      return;
    case 1:
      if (clip_ends(record)) {
        request(record, 30);
        p.step = 2;
      }
      return;
    case 2: {  // hanging
      if (h(record, 1)) {
        p.step = 6;
        return;
      }
      const Facing f = facing(p.sub_step);
      const i32 y = c_sub(p.pos[1], 152);
      // The ledge is measured again on each hanging call, so the player follows one that moves by
      // up to 32 units; a larger change means it is gone and the fall starts.
      const i32 top = floor_at(record, f, beyond_face(p, f, p.pos[f.wall]), p.pos[f.across], y);
      if (top < y - 32 || top > y + 32) {
        Actor_fall_start(record);
        return;
      }
      set_y(p, c_add(top, 152));
      if (!h(record, 0)) return;
      p.step = 3;  // the climb
      set_airborne(p, 2);
      p.carried = 0;
      p.vel[0] = p.vel[2] = 0;
      // Turns the height still to climb into a speed. On a ledge at rest the previous y is top +
      // 152, giving -4864 + 4720 = -144; each unit further below adds 32 to the rise.
      p.vel[1] = c_s16(c_add(c_sub(c_mul(32, top), c_mul(32, p.prev_pos[1])), 4720));
      request(record, 31);
      return;
    }
    case 3:
      move(record);
      if (anim_state(record).cue == 1) p.step = 4;
      return;
    case 4:
      p.vel[2] = 0;
      p.vel[0] = 80;
      // One call of hop, up and slightly forward, carries the player over the edge before gravity
      // returns in step 5.
      p.vel[1] = -432;
      move(record);
      p.step = 5;
      return;
    case 5:
      fall_faster(record);
      move(record);
      if (p.airborne == 0) {
        restart(record, 19);
        Sound_queue_command(147, 0, 0);
        set_action(record, 8, 6);
      } else if (clip_ends(record)) {
        Actor_fall_start(record);
      }
      return;
    case 6:  // let go
      // Moves back from the wall before the fall begins, with airborne set again after the move.
      p.vel[0] = -42;
      p.vel[1] = p.vel[2] = 0;
      move(record);
      set_action(record, 7, 4);
      p.sub_step = 0;
      p.weapon_ready |= 1;
      set_airborne(p, 1);
      restart(record, 18);
      return;
    default:
      return;
  }
}
PC_R4_FN(Actor_action_step_ledge, PLACEHOLDER)

void Actor_action_hold_saved_pose(Ps1Address record) {
  PlayerRecord& p = rec(record);
  switch (p.step) {
    case 0:
      anim_state(record).keyframe = 0;
      restart(record, 128);
      p.step = 1;
      return;
    case 1:
      // The previous values must be saved before the saved pose overwrites the current ones. Step
      // 1 repeats this, so movement made elsewhere does not last.
      std::memcpy(p.prev_pos, p.pos, 8);
      std::memcpy(p.prev_pos_fx, p.pos_fx, 16);
      std::memcpy(p.prev_angle, p.angle, 8);
      keep_running_clip(record);
      std::memcpy(p.pos, p.saved_pos, 8);
      std::memcpy(p.pos_fx, p.saved_pos_fx, 16);
      std::memcpy(p.angle, p.saved_angle, 8);
      return;
    case 2:  // set by scene code
      set_action(record, 12, 0);
      return;
    default:
      return;
  }
}
PC_R4_FN(Actor_action_hold_saved_pose, PLACEHOLDER)

void Actor_action_hold_for_scene(Ps1Address record) {
  PlayerRecord& p = rec(record);
  switch (p.step) {
    case 0:
      restart(record, 48);
      p.step = 1;
      return;
    case 2:
      restart(record, 49);
      p.step = 3;
      return;
    case 3:
      // Action 0 takes over only after the closing clip has played out.
      if (clip_ends(record)) set_action(record, 0, 0);
      return;
    default:
      return;  // phase 1: the message request moves it on
  }
}
PC_R4_FN(Actor_action_hold_for_scene, PLACEHOLDER)

void Actor_action_start_anim_33(Ps1Address record) { start_pose(record, 0x33); }
PC_R4_FN(Actor_action_start_anim_33, PLACEHOLDER)
void Actor_action_start_anim_34(Ps1Address record) { start_pose(record, 0x34); }
PC_R4_FN(Actor_action_start_anim_34, PLACEHOLDER)
void Actor_action_start_anim_35(Ps1Address record) { start_pose(record, 0x35); }
PC_R4_FN(Actor_action_start_anim_35, PLACEHOLDER)
void Actor_action_start_anim_36(Ps1Address record) { start_pose(record, 0x36); }
PC_R4_FN(Actor_action_start_anim_36, PLACEHOLDER)

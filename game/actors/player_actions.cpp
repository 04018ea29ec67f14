/*
 * Runs the player record's action state machine: a mode handler, then the action's step and
 * transition routines, with weapon, hit and animation work around them. The choose routines turn
 * button masks into the next action by testing starters in a fixed priority and writing state,
 * step and sub_step through set_action; the try routines do the same for one starter and report
 * whether it was taken. Weapon requests share this path through weapon_action, weapon_followup and
 * the ready bits, and can hold movement back. Returning without set_action leaves the current
 * action running.
 */
#include "game/actors/player_actions.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

PlayerRecord& rec(Ps1Address r) { return ps1_rec<PlayerRecord>(r); }
u16 held(Ps1Address r) { return ps1_rec<PlayerRecord>(r).input[0]; }
u16 pressed(Ps1Address r) { return ps1_rec<PlayerRecord>(r).input[1]; }
// The index is a button role in the record, not a pad bit. Here 0, 1, 4 and 5 run in quadrants 0,
// 2, 1 and 3, 2 and 3 turn, 6 and 7 side-step together with 8, 10 jumps, 11 asks for the normal
// weapon, 12 for the special one and 14 aims.
u16 mask(Ps1Address r, u32 n) { return ps1_rec<PlayerRecord>(r).pad_masks[n]; }
bool h(Ps1Address r, u32 n) { return (held(r) & mask(r, n)) != 0; }
bool pr(Ps1Address r, u32 n) { return (pressed(r) & mask(r, n)) != 0; }
bool any_held(Ps1Address r, std::initializer_list<u32> masks) {
  for (u32 n : masks)
    if (h(r, n)) return true;
  return false;
}
// The masks a lock starter tests: pressed with the lock outside a scene, else held.
u16 lock_masks(Ps1Address r, i32 use_pressed) {
  return use_pressed != 0 && ps1_rec<SceneWork>(kSceneWorkAddr).active == 0 ? pressed(r) : held(r);
}
bool in(u16 m, Ps1Address r, u32 n) { return (m & mask(r, n)) != 0; }

// Step 0 restarts the action even when it is already the current one. sub_step is left alone, and
// Actor_action_choose_idle reads it as its direction lock.
void set_action(Ps1Address r, u32 action) {
  rec(r).state = c_u8(action);
  rec(r).step = 0;
}
// The parameter travels in sub_step: 0 or 1 picks the direction of actions 1 and 9, and action 10
// receives the trigger code there.
void set_action(Ps1Address r, u32 action, u32 parameter) {
  set_action(r, action);
  rec(r).sub_step = c_u8(parameter);
}
void run(Ps1Address r, u32 q) {
  PlayerRecord& p = rec(r);
  set_action(r, 2);
  // Saved before the overwrite; a run restarted in the same quadrant ends with both fields equal.
  p.prev_quadrant = p.travel_quadrant;
  p.travel_quadrant = c_u8(q);
}
void stop(Ps1Address r) { set_action(r, 0); }
void phase_rule(Ps1Address r) {
  // Moves an unfinished run on without changing the action: step 2 becomes 5, while step 6 stays
  // 6.
  if (rec(r).step <= 4) rec(r).step = 5;
}
bool abilities_dash(Ps1Address r) { return (ps1_rec<PlayerRecord>(r).abilities & 2) != 0; }

// The weapon whose action runs: special for 0x40-0x7F, normal for 0x80-0xBF.
i32 running_weapon(const PlayerRecord& p) {
  // Actions from 0xC0 up give -1 although Actor_has_weapon_action counts them, so callers must
  // test for a negative index before reading a row.
  if (p.weapon_action >= 0x40 && p.weapon_action < 0x80) return static_cast<u8>(p.special_weapon);
  if (p.weapon_action >= 0x80 && p.weapon_action < 0xC0) return p.normal_weapon;
  return -1;
}
// Used here are byte 0, the keyframe to get past, and bytes 4, 5 and 6, where zero means the
// weapon holds back moves, idle starters or turning.
u8 row_byte(u32 weapon, u32 k) { return ps1_r8(kWeaponActionRows + kWeaponActionRowSize * weapon + k); }
// The mask keeps the index within 0 to 31.
i16 energy(Ps1Address r, u32 weapon) { return rec(r).weapons[weapon & 0x1F].energy; }

// Side of a sideways leap: the held side, a coin toss when both or neither.
u32 leap_side(Ps1Address r) {
  const bool a = h(r, 2) || h(r, 4), b = h(r, 3) || h(r, 5);
  if (a && !b) return 0;
  if (b && !a) return 1;
  // A random number is drawn only in the tie, so a clear side leaves the sequence untouched.
  return (psyq_rand() & 1) ? 0 : 1;
}

// Must run before the frame's work changes the record, or the previous values would equal the new
// ones. Actor_state_save passes false because it copies the position itself, later.
void start_of_frame_copies(PlayerRecord& p, bool position) {
  if (position) {
    std::memcpy(p.prev_pos, p.pos, 8);
    std::memcpy(p.prev_pos_fx, p.pos_fx, 16);
  }
  std::memcpy(p.prev_angle, p.angle, 8);
  // A clip set after this point differs from prev_clip, which is how Actor_mode_step knows to
  // start it instead of stepping it.
  anim_state(ps1_from_host(&p)).prev_clip = anim_state(ps1_from_host(&p)).clip;
  p.prev_life = p.life;
  p.unk_75 = p.airborne;
  p.unk_77 = p.carried;
}

using Routine = void(Ps1Address);

}  // namespace

// Value 1 forces aiming whatever is held, and only value 0 lets a run break into action 5 in the
// choosers below.
u32 player_play_variant() { return ps1_r8(kGameStateBlockAddr + 0x83); }

void Actor_mode_step(Ps1Address record) {
  PlayerRecord& p = rec(record);
  // MENDED: the console indexed the mode table unchecked.
  if (p.mode >= kPlayerModes) ps1_fatal("player record 0x%08X: mode %u is past the mode table", record, p.mode);
  game_table_fn<Routine>(kPlayerModeTableAddr, p.mode, "player mode table")(record);
  // With no weapon in progress the upper body follows the primary clip and keyframe. This comes
  // after the handler, so it picks up a clip chosen this frame.
  if (Actor_has_weapon_action(record) == 0) {
    p.upper_clip = anim_state(record).clip;
    p.upper_word[0] = anim_state(record).keyframe;
  }
  // A clip is selected only when it changes; selecting it each frame would put it back to
  // upper_word[0] instead of letting it advance.
  if (p.upper_clip == p.upper_clip_last) {
    Actor_anim_step_secondary(record, p.weapon_action & 3);
  } else {
    Actor_anim_select(record, p.weapon_action & 3, p.upper_clip, p.upper_word[0]);
    p.upper_clip_last = p.upper_clip;
  }
  AnimState& a = anim_state(record);
  if (a.clip == a.prev_clip)
    Actor_anim_step_primary(record);
  else
    Actor_anim_start(record, a.clip, a.keyframe);
}
PC_R4_FN(Actor_mode_step, PLACEHOLDER)

void Actor_mode_init(Ps1Address record) {
  PlayerRecord& p = rec(record);
  p.unk_6c = 60;
  p.vel[0] = p.vel[1] = p.vel[2] = 0;
  p.mode = 1;
  p.state = p.step = p.sub_step = 0;
  // The clear deliberately runs past travel_quadrant into the fields behind it, so it depends on
  // the record's layout.
  std::memset(&p.travel_quadrant, 0, 8);  // quadrants, spare, body yaw offset, spare
  p.hit_state = 0;
  p.hit_side = 0;
  p.stagger = 0;
  ps1_w32(record + 0x194, 0);
  p.enable |= 3;
  p.face_cells[0] = p.face_cells[1] = 0;
  p.upper_clip = p.upper_clip_last = 0;
  anim_state(record).clip = anim_state(record).prev_clip = 0;
  p.weapon_followup = 0;
  p.weapon_action = 0;
  // Sets ready bits 0, 1 and 2, so both weapon kinds pass their ready tests from the start.
  p.weapon_ready = 7;
  p.aim_pitch = 0;
  p.held_heading = 0;
  p.dash_counter = 0;
  p.dash_disabled = 0;
  std::memset(ps1_to_host(record + 0x184), 0, 16);
  Actor_anim_request(record, 0, 0, 1);
  Actor_anim_select(record, 0, 5, 0);
}
PC_R4_FN(Actor_mode_init, PLACEHOLDER)

void Actor_action_step(Ps1Address record) {
  // The order matters: previous values are saved first, then come the trigger, the hit reaction,
  // the weapon, the action tables, movement with its ceiling test, and last the hit target, queued
  // from the record as the frame leaves it.
  PlayerRecord& p = rec(record);
  p.control_flags &= ~0x08;
  start_of_frame_copies(p, true);

  // While the probe returns a code, action 10 is set again each frame and stays at step 0. The
  // first frame without a code moves it to step 1.
  if (const i32 code = Map_probe_trigger_part(record + 0x14); code != 0) {
    set_action(record, 10, c_u8(code));
  } else if (p.state == 10 && p.step == 0) {
    p.step = 1;
  }

  if (p.no_hit != 0) {
    p.enable |= 3;
  } else if (p.hit_state == 0) {
    p.enable |= 3;
    if (ps1_rec<SceneWork>(kSceneWorkAddr).active == 0) Player_hit_react_part_0(record);
  } else if (p.hit_state > 0) {
    // With a count of 8, left runs 7, 6 (hidden), 5, 4 (shown), 3, 2 (hidden), 1, 0 (shown); the
    // next frame gives -1 and ends the blinking.
    const i32 left = c_sub(p.blink_frames, 1);
    p.blink_frames = c_u8(left);
    if (left < 0) {
      p.hit_side = 0;
      p.hit_state = 0;
      p.enable |= 3;
    } else if (left & 2) {
      p.enable &= ~2;  // two frames hidden, two shown
    } else {
      p.enable |= 2;
    }
  } else {
    p.enable |= 3;
  }
  // Cleared whichever branch ran, so a word from a blinking or no_hit frame is not carried into a
  // later one.
  p.hit_word = 0;

  // The top two bits choose the dispatcher: 0x85 goes to the normal one, 0x45 and 0xC5 to the
  // special one, and values below 0x40 to neither.
  switch (p.weapon_action & 0xC0) {
    case 0x80: Weapon_dispatch_normal(record); break;
    case 0x40:
    case 0xC0: Weapon_dispatch_special(record); break;
    default: break;
  }

  // Bit 0x80 suspends only the two action tables; weapons, movement and the hit target still run.
  if ((p.control_flags & 0x80) == 0) {
    // MENDED: the console indexed both action tables unchecked.
    if (p.state >= kPlayerActions) ps1_fatal("player record 0x%08X: action %u is past the action tables", record, p.state);
    game_table_fn<Routine>(kPlayerActionStepTableAddr, p.state, "player action step table")(record);
    // The step routine may have changed the state, so the range is checked again, and the
    // transition that runs belongs to the new action.
    if (p.state >= kPlayerActions) ps1_fatal("player record 0x%08X: action %u is past the action tables", record, p.state);
    game_table_fn<Routine>(kPlayerActionTransitionTableAddr, p.state, "player action transition table")(record);
  }

  const u32 moved = func_8004B414(record);
  // Setting step to 4 makes this test fail on the next frame, so the clip is requested and the
  // upward motion stopped only once per jump.
  if (p.airborne == 1 && (moved & 0x2000) && (p.state == 7 || p.state == 8) && p.step <= 3) {
    Actor_anim_request(record, 21, 0, 1);  // a rising jump met a ceiling
    p.step = 4;
    p.vel[1] = 0;
    p.accel[1] = 0;
  }
  Hit_queue_target(record);
}
PC_R4_FN(Actor_action_step, PLACEHOLDER)

void Actor_state_save(Ps1Address record) {
  PlayerRecord& p = rec(record);
  start_of_frame_copies(p, false);
  // The position copies below come after this call, so the previous position matches the current
  // one when the routine ends.
  func_8004B414(record);
  std::memcpy(p.prev_pos, p.pos, 8);
  std::memcpy(p.prev_pos_fx, p.pos_fx, 16);
  // Moving the state to 1 keeps the game state from being written again on later frames.
  if (p.state == 0) {
    ps1_w16(kGameStateBlockAddr, 9);  // game over, sub-state 0
    p.state = 1;
  }
}
PC_R4_FN(Actor_state_save, PLACEHOLDER)

i32 Actor_has_weapon_action(Ps1Address record) {
  const PlayerRecord& p = rec(record);
  // A pending follow-up counts as a weapon action even when weapon_action is below 0x40.
  return p.weapon_action >= 0x40 || p.weapon_followup != 0 ? 1 : 0;
}
PC_R4_FN(Actor_has_weapon_action, PLACEHOLDER)

void Actor_action_flags_reset(Ps1Address record) {
  PlayerRecord& p = rec(record);
  // Both weapon kinds need bit 0, so no request can start until it is set again, as
  // Actor_action_set_flag0 does.
  p.weapon_ready &= ~1;
  p.upper_clip = anim_state(record).clip;
  p.upper_word[0] = anim_state(record).keyframe;
  p.weapon_action = 0;
  p.weapon_followup = 0;
}
PC_R4_FN(Actor_action_flags_reset, PLACEHOLDER)

void Actor_action_set_flag0(Ps1Address record) { rec(record).weapon_ready |= 1; }
PC_R4_FN(Actor_action_set_flag0, PLACEHOLDER)

i32 Actor_test_weapon_start_frame(Ps1Address record) {
  const PlayerRecord& p = rec(record);
  const i32 w = running_weapon(p);
  if (w < 0) return 1;
  // The keyframe must be past the row's value: with 12 in the row, 12 gives 0 and 13 gives 1.
  // Without a running weapon the answer is 1, so movement is not held back.
  return p.upper_word[0] > row_byte(static_cast<u32>(w), 0) ? 1 : 0;
}
PC_R4_FN(Actor_test_weapon_start_frame, PLACEHOLDER)

i32 Actor_test_held_weapon_request(Ps1Address record) {
  const PlayerRecord& p = rec(record);
  // Tests the button alone, not energy or readiness; a held weapon whose byte 4 is zero keeps the
  // choosers from starting a run.
  if (h(record, 12) && row_byte(static_cast<u8>(p.special_weapon), 4) == 0) return 1;
  if (h(record, 11) && row_byte(p.normal_weapon, 4) == 0) return 1;
  return 0;
}
PC_R4_FN(Actor_test_held_weapon_request, PLACEHOLDER)

i32 Actor_weapon_blocks_idle_starters(Ps1Address record) {
  const i32 w = running_weapon(rec(record));
  // A follow-up without a running weapon has no row to read and blocks nothing.
  if (Actor_has_weapon_action(record) == 0 || w < 0) return 0;
  return row_byte(static_cast<u32>(w), 5) == 0 ? 1 : 0;
}
PC_R4_FN(Actor_weapon_blocks_idle_starters, PLACEHOLDER)

i32 Actor_weapon_blocks_turn_movement(Ps1Address record) {
  const i32 w = running_weapon(rec(record));
  if (Actor_has_weapon_action(record) == 0 || w < 0) return 0;
  return row_byte(static_cast<u32>(w), 6) == 0 ? 1 : 0;
}
PC_R4_FN(Actor_weapon_blocks_turn_movement, PLACEHOLDER)

i32 Actor_try_weapon_request(Ps1Address record, i32 context) {
  // Returns nonzero when an attack request was accepted. The context is 0 from standing choices, 1
  // from runs and 2 from jumps. Request codes 0 and 2 chain a normal or special follow-up, and 4
  // and 6 start one afresh; only fresh starts test energy here.
  PlayerRecord& p = rec(record);
  if (p.weapon_action >= 0x40) {
    p.weapon_press = 0;  // nothing starts, but every request takes the buffered press
    return 0;
  }
  const u32 special = static_cast<u8>(p.special_weapon), normal = p.normal_weapon;
  // Bit 0 is shared, bit 1 belongs to the special weapon and bit 2 to the normal one: a value of 3
  // readies only the special, 5 only the normal, 7 both.
  const bool special_ready = (p.weapon_ready & 3) == 3, normal_ready = (p.weapon_ready & 5) == 5;
  // The low bits of weapon_press stand in for a button: 1 is a buffered special press, 2 a normal
  // one.
  const bool special_wanted = h(record, 12) || (p.weapon_press & 3) == 1;
  const bool normal_wanted = h(record, 11) || (p.weapon_press & 3) == 2;
  auto follow_up_taken = [&] {
    p.weapon_press = 0;
    p.weapon_followup = 0;
    p.weapon_sub_state = 1;
    ps1_w8(record + 0x179, 0);
    return 1;
  };
  bool to_normal = false;
  if (p.weapon_followup == 2) {
    if (special_wanted && special_ready && Actor_test_pool_room() == 1 &&
        Weapon_dispatch_attack_request(record, 2, context, row_byte(special, 4)) != 0)
      return follow_up_taken();
    to_normal = normal_wanted;
  } else if (p.weapon_followup == 1) {
    if (normal_wanted && normal_ready && Weapon_dispatch_attack_request(record, 0, context, row_byte(normal, 4)) != 0)
      return follow_up_taken();
    to_normal = normal_ready;
  } else {
    to_normal = normal_wanted;
  }
  // Tested before the special weapon, so the normal one wins when both are wanted and ready. The
  // dispatcher's answer is final: a refusal does not fall on to the special.
  if (to_normal && energy(record, normal) > 0 && normal_ready) {
    p.weapon_press = 0;
    return Weapon_dispatch_attack_request(record, 4, context, row_byte(normal, 4));
  }
  if (special_wanted && energy(record, special) > 0 && special_ready && Actor_test_pool_room() == 1) {
    p.weapon_press = 0;
    return Weapon_dispatch_attack_request(record, 6, context, row_byte(special, 4));
  }
  // A buffered press lives for one request, even if nothing started.
  p.weapon_press = 0;
  return 0;
}
PC_R4_FN(Actor_try_weapon_request, PLACEHOLDER)

void Actor_action_choose_idle(Ps1Address r) {
  // Priority runs from aiming and target seeking through weapons, jump, runs, walks and side steps
  // to turning and the dash. A nonzero sub_step is the direction lock, under which most starters
  // need a new press.
  PlayerRecord& p = rec(r);
  if (player_play_variant() == 1 || h(r, 14)) {
    set_action(r, 14);
    p.dash_counter = 0;
    return;
  }
  if (Actor_seek_target(r) == 1) {
    p.dash_counter = 0;
    return;
  }
  if (pr(r, 0) || pr(r, 1) || pr(r, 4) || pr(r, 5)) p.sub_step = 0;  // a new press frees the direction lock
  bool turn = false;
  if (any_held(r, {10, 11, 12, 2, 3, 0, 1, 4, 5}) || (p.weapon_press & 3) != 0) {
    p.dash_counter = 0;
    // A blocking weapon skips every starter in this branch; at most, turning remains possible.
    if (Actor_weapon_blocks_idle_starters(r)) {
      turn = Actor_weapon_blocks_turn_movement(r) == 0;
    } else {
      // The result is ignored, so a jump pressed in the same frame still wins; whether a weapon
      // now runs is asked again below.
      Actor_try_weapon_request(r, 0);
      if (pr(r, 10)) return set_action(r, 7);
      if (Actor_test_held_weapon_request(r) == 0 && Actor_test_weapon_start_frame(r) == 1) {
        // The lock holds back the forward run; the other starters take it as
        // their own argument, so inside a scene a held direction still runs.
        if (p.sub_step == 0 && h(r, 0) && !h(r, 8)) return run(r, 0);
        // QUIRK: the left starter is never given the lock.
        if (Actor_try_move_left(r, 0) || Actor_try_move_right(r, p.sub_step) || Actor_try_move_back(r, p.sub_step))
          return;
      }
      if (Actor_has_weapon_action(r)) {
        turn = Actor_weapon_blocks_turn_movement(r) == 0;
      } else {
        turn = true;
        if (p.weapon_followup == 0) {
          const bool lock = p.sub_step != 0 && ps1_rec<SceneWork>(kSceneWorkAddr).active == 0;
          // Under the lock the tests on m need mask 8 and the direction to be pressed in the same
          // frame; holding one and then pressing the other is not enough.
          const u16 m = lock ? pressed(r) : held(r);
          bool skip = false;
          if (h(r, 0)) {
            if (h(r, 8)) return set_action(r, 1, 0);
            skip = !lock;
          }
          if (!skip && in(m, r, 8)) {
            if (in(m, r, 6) || in(m, r, 7)) return set_action(r, 6);
            if (in(m, r, 1)) return set_action(r, 1, 1);
          }
        }
      }
    }
  }
  // No return here: the dash test below can still replace action 4 with 3.
  if (turn && (h(r, 2) || h(r, 3))) set_action(r, 4);
  if (h(r, 8) && abilities_dash(r)) {
    // The ninth call in a row with mask 8 held reaches 9 and starts the dash. Any direction, jump
    // or weapon button resets the count above, so it only builds up without them.
    p.dash_counter = c_u8(p.dash_counter + 1);
    if (p.dash_counter > 8 && p.dash_disabled == 0) set_action(r, 3);
    return;
  }
  p.dash_counter = 0;
}
PC_R4_FN(Actor_action_choose_idle, PLACEHOLDER)

void Actor_action_choose_standing(Ps1Address r) {
  if (Actor_seek_target(r) == 1) return;
  // An accepted weapon request skips the moves and ends in stop, so the weapon plays over action
  // 0.
  if (any_held(r, {10, 0, 1, 4, 5, 11, 12}) && Actor_try_weapon_request(r, 0) == 0) {
    if (pr(r, 10)) return set_action(r, 7);
    if (h(r, 0) && !h(r, 8)) return run(r, 0);
    if (!h(r, 0) && h(r, 1) && !h(r, 8)) return run(r, 2);
    if (Actor_has_weapon_action(r) == 0 && rec(r).weapon_followup == 0) {
      if (h(r, 0) && h(r, 8)) return set_action(r, 1, 0);
      if (h(r, 1) && h(r, 8)) return set_action(r, 1, 1);
    }
  }
  stop(r);
}
PC_R4_FN(Actor_action_choose_standing, PLACEHOLDER)

namespace {

// Mask 8 is not in the set, so holding it alone counts as letting go of the run.
constexpr std::initializer_list<u32> kRunSet = {10, 0, 1, 4, 5, 11, 12};

// Quadrants 1 and 3: `side` is the travel direction's mask, `other` the opposite one.
void choose_sideways(Ps1Address r, u32 side) {
  PlayerRecord& p = rec(r);
  // Opposite side buttons cancel out, and the run goes to its ending steps as if released.
  if (!any_held(r, kRunSet) || (h(r, 4) && h(r, 5)) || Actor_test_held_weapon_request(r)) return phase_rule(r);
  Actor_try_weapon_request(r, 1);
  if (pr(r, 10)) return set_action(r, 8);
  if (h(r, 8)) {
    if (player_play_variant() == 0 && h(r, side)) {
      // Action 5 can only cut in during steps 0 to 4, and it drops the weapon in progress. Later
      // steps play on unchanged.
      if (p.step <= 4) {
        set_action(r, 5);
        Actor_action_flags_reset(r);
      }
      return;
    }
    return phase_rule(r);
  }
  // The current direction is tested last, so a second direction takes over while the first is
  // still held. The orders differ: from quadrant 1, masks 1 and 5 give quadrant 2, while from
  // quadrant 3, masks 1 and 4 give quadrant 1.
  if (side == 4) {
    if (h(r, 0)) return run(r, 0);
    if (h(r, 1)) return run(r, 2);
    if (h(r, 5)) return run(r, 3);
    if (h(r, 4)) return;
  } else {
    if (h(r, 0)) return run(r, 0);
    if (h(r, 4)) return run(r, 1);
    if (h(r, 1)) return run(r, 2);
    if (h(r, 5)) return;
  }
  phase_rule(r);
}

void choose_backward(Ps1Address r) {
  PlayerRecord& p = rec(r);
  if (!any_held(r, kRunSet)) return phase_rule(r);
  // No weapon starts during a backward run. The press is stored, the normal one winning if both
  // arrive, and the run is sent to its ending steps.
  if (pr(r, 11) || pr(r, 12)) {
    p.weapon_press = pr(r, 11) ? 2 : 1;  // kept for the next weapon request
    return phase_rule(r);
  }
  if (pr(r, 10)) return set_action(r, 8);
  if (h(r, 8)) {
    if (player_play_variant() == 0 && h(r, 1)) {
      if (p.step <= 4) {
        set_action(r, 5);
        Actor_action_flags_reset(r);
      }
      return;
    }
    return phase_rule(r);
  }
  // Unlike in the sideways runs, the current direction is tested first, so adding another button
  // does not turn the run.
  if (h(r, 1)) return;
  if (h(r, 0)) return run(r, 0);
  if (h(r, 4) && !h(r, 5)) return run(r, 1);
  if (h(r, 5) && !h(r, 4)) return run(r, 3);
  phase_rule(r);
}

}  // namespace

void Actor_action_choose_by_facing(Ps1Address r) {
  switch (rec(r).travel_quadrant) {
    case 0:
      if (any_held(r, kRunSet)) {
        Actor_try_weapon_request(r, 1);
        if (pr(r, 10)) return set_action(r, 8);
        // Back is tested before forward, so pressing it reverses the run even with forward still
        // held.
        if (h(r, 1)) return h(r, 8) ? set_action(r, 1, 1) : run(r, 2);
        if (h(r, 0)) {
          if (h(r, 8)) set_action(r, 1, 0);
          return;
        }
      }
      // A forward run stops at once with no ending steps. Masks 4 and 5 alone also land here
      // instead of bending the run sideways.
      stop(r);
      Actor_action_flags_reset(r);
      return;
    case 1: return choose_sideways(r, 4);
    case 3: return choose_sideways(r, 5);
    case 2: return choose_backward(r);
    default: return phase_rule(r);
  }
}
PC_R4_FN(Actor_action_choose_by_facing, PLACEHOLDER)

void Actor_action_check_steer_release(Ps1Address r) {
  PlayerRecord& p = rec(r);
  // Letting go of mask 8 ends the action only up to step 2; later steps are not interrupted here.
  if (p.step > 2 || h(r, 8)) return;
  p.dash_counter = 0;
  Sound_queue_command(143, 0, 0);
  set_action(r, pr(r, 10) ? 7 : 0);
}
PC_R4_FN(Actor_action_check_steer_release, PLACEHOLDER)

void Actor_action_choose_followup(Ps1Address r) {
  const bool weapon = Actor_has_weapon_action(r) != 0;
  if (weapon && Actor_weapon_blocks_turn_movement(r)) return stop(r);
  if (any_held(r, {10, 0, 1, 4, 5, 12, 11, 2, 3})) {
    // An accepted request leaves the current action in place, where Actor_action_choose_standing
    // would stop it.
    if (Actor_try_weapon_request(r, 0)) return;
    if (pr(r, 10)) return set_action(r, 7);
    if (Actor_test_held_weapon_request(r) == 0) {
      // Sideways runs come before forward here, the reverse of Actor_action_choose_idle: masks 0
      // and 4 together give quadrant 1.
      if (h(r, 4) && !h(r, 5) && !h(r, 8)) return run(r, 1);
      if (h(r, 5) && !h(r, 4) && !h(r, 8)) return run(r, 3);
      if (h(r, 0) && !h(r, 8)) return run(r, 0);
      if (!weapon && h(r, 1) && !h(r, 8)) return run(r, 2);
    }
    if (rec(r).weapon_followup == 0 && !weapon) {
      if (h(r, 0) && h(r, 8)) return set_action(r, 1, 0);
      if (h(r, 8) && (h(r, 6) || h(r, 7))) return set_action(r, 6);
      if (h(r, 8) && h(r, 1)) return set_action(r, 1, 1);
    }
    // A turn button still held keeps the current action going.
    if (h(r, 2) || h(r, 3)) return;
  }
  stop(r);
}
PC_R4_FN(Actor_action_choose_followup, PLACEHOLDER)

void Actor_action_choose_after_side_step(Ps1Address r) {
  if (any_held(r, {10, 0, 1, 4, 5, 11, 12, 6, 7}) && Actor_try_weapon_request(r, 0) == 0) {
    if (pr(r, 10)) return set_action(r, 7);
    // Forward alone, without mask 8, falls through to stop; forward with back runs backward.
    if (h(r, 0)) {
      if (h(r, 8)) return set_action(r, 1, 0);
      if (h(r, 1)) return run(r, 2);
    } else if (h(r, 1)) {
      return h(r, 8) ? set_action(r, 1, 1) : run(r, 2);
    }
    // Both side-step masks end the step here, though the step routine itself
    // only stands still for them: this routine decides whether it goes on.
    if (h(r, 8) && !(h(r, 6) && h(r, 7))) return;
  }
  stop(r);
}
PC_R4_FN(Actor_action_choose_after_side_step, PLACEHOLDER)

void Actor_action_choose_jump_followup(Ps1Address r) {
  PlayerRecord& p = rec(r);
  if (Actor_try_ledge_step(r)) return;
  // Before the player leaves the ground, one turn button changes the jump into action 9, with 0
  // for mask 2 and 1 for mask 3. Both together leave the jump as it is.
  if (p.airborne == 0 && p.step == 1) {
    if (h(r, 2) && !h(r, 3)) set_action(r, 9, 0);
    else if (h(r, 3) && !h(r, 2)) set_action(r, 9, 1);
  }
  if (p.travel_quadrant != 2) Actor_try_weapon_request(r, 2);
}
PC_R4_FN(Actor_action_choose_jump_followup, PLACEHOLDER)

void Actor_action_try_phase_two_leap(Ps1Address r) {
  PlayerRecord& p = rec(r);
  // The new press counts only while the action is in step 2; earlier or later presses are ignored
  // here.
  if (p.step != 2 || !pr(r, 10)) return;
  const u32 side = leap_side(r);
  set_action(r, 9, side);
  p.face_cells[0] = p.face_cells[1] = 0;
}
PC_R4_FN(Actor_action_try_phase_two_leap, PLACEHOLDER)

void Actor_action_check_aim_exit(Ps1Address r) {
  // Requested before the exit test, so a weapon can start on the very frame aiming ends.
  Actor_try_weapon_request(r, 0);
  if (player_play_variant() == 1 || h(r, 14)) return;
  stop(r);
  Camera_reset_aim_view();
  rec(r).aim_pitch = 0;
}
PC_R4_FN(Actor_action_check_aim_exit, PLACEHOLDER)

// Rows that have nothing to choose.
void Actor_action_first_nop_5(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_5, PLACEHOLDER)
void Actor_action_first_nop_9(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_9, PLACEHOLDER)
void Actor_action_first_nop_10(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_10, PLACEHOLDER)
void Actor_action_first_nop_12(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_12, PLACEHOLDER)
void Actor_action_first_nop_15(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_15, PLACEHOLDER)
void Actor_action_first_nop_16(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_16, PLACEHOLDER)
void Actor_action_first_nop_17(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_17, PLACEHOLDER)
void Actor_action_first_nop_18(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_18, PLACEHOLDER)
void Actor_action_first_nop_19(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_19, PLACEHOLDER)
void Actor_action_first_nop_20(Ps1Address) {}
PC_R4_FN(Actor_action_first_nop_20, PLACEHOLDER)

i32 Actor_try_enter_aim(Ps1Address r) {
  // Like the try routines below, returns 1 after setting the action, or 0 with state, step and
  // sub_step untouched, so a caller can chain them in its own priority.
  if (player_play_variant() != 1 && !h(r, 14)) return 0;
  set_action(r, 14);
  return 1;
}
PC_R4_FN(Actor_try_enter_aim, PLACEHOLDER)

i32 Actor_try_jump(Ps1Address r) {
  if (!pr(r, 10)) return 0;
  set_action(r, 7);
  return 1;
}
PC_R4_FN(Actor_try_jump, PLACEHOLDER)

i32 Actor_try_jump_with_recovery(Ps1Address r) {
  if (!pr(r, 10)) return 0;
  // Action 8 is the jump the run choosers use; jumps from standing use 7.
  set_action(r, 8);
  return 1;
}
PC_R4_FN(Actor_try_jump_with_recovery, PLACEHOLDER)

i32 Actor_try_move_forward(Ps1Address r) {
  if (!h(r, 0) || h(r, 8)) return 0;
  run(r, 0);
  return 1;
}
PC_R4_FN(Actor_try_move_forward, PLACEHOLDER)

i32 Actor_try_move_left(Ps1Address r, i32 use_pressed) {
  // With use_pressed outside a scene, masks 5 and 8 block the move only if newly pressed; holding
  // them from an earlier frame does not.
  const u16 m = lock_masks(r, use_pressed);
  if (!in(m, r, 4) || in(m, r, 5) || in(m, r, 8)) return 0;
  run(r, 1);
  return 1;
}
PC_R4_FN(Actor_try_move_left, PLACEHOLDER)

i32 Actor_try_move_back(Ps1Address r, i32 use_pressed) {
  const u16 m = lock_masks(r, use_pressed);
  // Forward is not tested, so a caller that wants it to win must try it first.
  if (!in(m, r, 1) || in(m, r, 8)) return 0;
  run(r, 2);
  return 1;
}
PC_R4_FN(Actor_try_move_back, PLACEHOLDER)

i32 Actor_try_move_right(Ps1Address r, i32 use_pressed) {
  const u16 m = lock_masks(r, use_pressed);
  if (!in(m, r, 5) || in(m, r, 4) || in(m, r, 8)) return 0;
  run(r, 3);
  return 1;
}
PC_R4_FN(Actor_try_move_right, PLACEHOLDER)

i32 Actor_try_walk_forward(Ps1Address r) {
  if (!h(r, 0) || !h(r, 8)) return 0;
  set_action(r, 1, 0);
  return 1;
}
PC_R4_FN(Actor_try_walk_forward, PLACEHOLDER)

i32 Actor_try_walk_backward(Ps1Address r, i32 use_pressed) {
  const u16 m = lock_masks(r, use_pressed);
  if (!in(m, r, 1) || !in(m, r, 8)) return 0;
  set_action(r, 1, 1);
  return 1;
}
PC_R4_FN(Actor_try_walk_backward, PLACEHOLDER)

i32 Actor_try_side_step(Ps1Address r, i32 use_pressed) {
  const u16 m = lock_masks(r, use_pressed);
  if (!in(m, r, 8) || !(in(m, r, 6) || in(m, r, 7))) return 0;
  set_action(r, 6);
  return 1;
}
PC_R4_FN(Actor_try_side_step, PLACEHOLDER)

i32 Actor_try_turn(Ps1Address r) {
  if (!h(r, 2) && !h(r, 3)) return 0;
  set_action(r, 4);
  return 1;
}
PC_R4_FN(Actor_try_turn, PLACEHOLDER)

i32 Actor_try_snap_turn(Ps1Address r) {
  // A direct way into action 5, which a run otherwise reaches through mask 8.
  if (!h(r, 13)) return 0;
  set_action(r, 5);
  return 1;
}
PC_R4_FN(Actor_try_snap_turn, PLACEHOLDER)

i32 Actor_try_steer_forward(Ps1Address r) {
  PlayerRecord& p = rec(r);
  if (!h(r, 8) || !abilities_dash(r)) {
    p.dash_counter = 0;
    return 0;
  }
  // Only reads the count that Actor_action_choose_idle builds up: 8 is still refused and 9 passes.
  if (p.dash_counter <= 8 || p.dash_disabled != 0) return 0;
  set_action(r, 3);
  return 1;
}
PC_R4_FN(Actor_try_steer_forward, PLACEHOLDER)

i32 Actor_try_steered_leap(Ps1Address r) {
  // Equal means both or neither held, and no leap starts; the side is never left to chance as in
  // leap_side.
  if (h(r, 2) == h(r, 3)) return 0;
  set_action(r, 9, h(r, 2) ? 0 : 1);
  return 1;
}
PC_R4_FN(Actor_try_steered_leap, PLACEHOLDER)

i32 Actor_try_sideways_leap(Ps1Address r) {
  // The same leap as Actor_action_try_phase_two_leap, without its step test.
  if (!pr(r, 10)) return 0;
  const u32 side = leap_side(r);
  set_action(r, 9, side);
  rec(r).face_cells[0] = rec(r).face_cells[1] = 0;
  return 1;
}
PC_R4_FN(Actor_try_sideways_leap, PLACEHOLDER)

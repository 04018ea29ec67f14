// Stage overlay 0x06: the raid's hover machine, which keeps a height band,
// travels a line of eight stops, lands on them, hunts the player with bombs
// and falls and bursts when destroyed; and the scene walker the three-slot
// scene sends to a point or turns its head by.
#include "game/stages/st06/raid_actors.h"

namespace st06 {
namespace {

// Hover machine fields beyond the raid machine's.
constexpr u32 kHoverDistance = 0x360, kHoverPath = 0x364, kHoverDir = 0x36A, kHoverStop = 0x36B,
              kHoverPrevStop = 0x36C;
// These bits share the kMachFlags halfword with the kMach flags, so a new flag must not overlap
// either set. The code here only reads kHoverSeen and kHoverTravel; kHoverOnLine switches the
// height correction off while the machine follows its line.
constexpr u16 kHoverSeen = 1u << 7, kHoverTravel = 1u << 8, kHoverOnLine = 1u << 9, kHoverMoving = 1u << 10;
constexpr Ps1Address kPlayerY = kPlayerRecordAddr + 0x16;
// The hunt's side test: its window and the turned vector it leaves.
constexpr Ps1Address kSideWindow = kGameLocalsAddr + 0xD10, kSideVector = kGameLocalsAddr + 0xD18;
constexpr Ps1Address kDropPoint = kGameLocalsAddr + 0xD28;

u16 hflags(Ps1Address r) { return flags16(r, kMachFlags); }
bool hflag(Ps1Address r, u16 bit) { return (hflags(r) & bit) != 0; }
void hset(Ps1Address r, u16 set, u16 clear = 0) { set_bits16(r, kMachFlags, set, clear); }
void clip(Ps1Address r, i32 c) { wb(r, 0xAC, c); }
u16 timer(Ps1Address r) { return ps1_r16(r + kMachTimer); }
void set_timer(Ps1Address r, i32 t) { wh(r, kMachTimer, t); }
u8 rand8(Ps1Address r) { return rb(r, kMachRand); }
void add_yaw(Ps1Address r, i32 d) { wh(r, kRecYaw, c_angle(c_add(rh(r, kRecYaw), d))); }
bool linked(Ps1Address r) { return ps1_r32(r + kMachLink) != 0; }
// The end point the machine heads for: A going one way, B the other.
Ps1Address target_end(Ps1Address r) { return ps1_r32(r + kHoverPath) + (rb(r, kHoverDir) ? 0 : 8); }
// A path row is 80 bytes: two 8-byte end points, then eight 8-byte stops. Stop 0 is at 16 and stop
// 7 at 72, which fills the row exactly, so the stop index must stay within 0 to 7.
i32 stop_x(Ps1Address r) { return rh(ps1_r32(r + kHoverPath), 16 + 8 * static_cast<u32>(rb(r, kHoverStop))); }
void face_end(Ps1Address r) { wh(r, kRecYaw, Bearing_between_svec(r + 0x14, target_end(r))); }
void set_sub(Ps1Address r, i32 s) { wb(r, kRecSubStep, s); }
// The previous position back and y 16 units above the previous height.
void back_up(Ps1Address r) {
  // Restoring comes first, since the height is then set again on top of it. Y grows downward, so
  // subtracting 16 lifts the machine: a previous height of -1600 becomes -1616.
  restore_previous_position(r);
  wh(r, kMachSpeed, 0);
  set_y(r, c_sub(rh(r, 0x2E), 16));
}

}  // namespace

// Puts the record into its starting state: flags, life, path and first mode. The per-frame step
// relies on these, above all on the path row address and on state, step and sub step being 0.
i32 St06_init_scene_path_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x54 + 2 * a, 0);
  wh(r, kRecTurnRate, 0);
  func_8002F9C4(r, r + kRecSubtype);
  wb(r, kHoverStop, 0);
  wb(r, kHoverPrevStop, 0);
  wh(r, kMachFlags, kMachStartFlags);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x158 + 2 * a, 512);
  set_timer(r, 0);
  wh(r, kMachCounter, 0);
  ps1_w32(r + kMachHitValue, 0);
  ps1_w32(r + kMachHit, 0);
  ps1_w32(r + kMachHit + 4, 0);
  wh(r, 0x354, 0);
  // The subtype picks the path: subtype 2 starts 160 bytes into the rows. There is no range check,
  // so the subtype must have a row.
  ps1_w32(r + kHoverPath, c_add(kHoverPathRows, c_mul(80, rb(r, kRecSubtype))));
  wb(r, kHoverDir, rand8(r) & 1);
  wb(r, kRecState, 0);
  ps1_w32(r + kMachProbe, kHoverMachineProbe);
  // Life is the kind row's byte times 16, so a byte of 10 gives 160. The starting value is stored
  // beside the running one.
  const i32 life = c_mul(ps1_r8(kind_row20(r) + 8), 16);
  wh(r, kMachLife, life);
  wh(r, kMachLifeStart, life);
  wh(r, kMachLifeStart + 2, life);
  wb(r, kRecStep, 0);
  wb(r, kRecSubStep, 0);
  wb(r, kRecMode, (rb(r, 0x0C) & 0x10) ? 3 : 1);
  clip(r, 4);
  Actor_anim_select_no_yaw_pose(r, 4, 0);
  wh(r, kMachColour, 0x4210);
  return 0;
}
PC_R4_OVL(st06, St06_init_scene_path_actor, PLACEHOLDER)

i32 St06_actor_append_near_object_b(Ps1Address r) {
  machine_hit_volume(r);
  return 1;
}
PC_R4_OVL(st06, St06_actor_append_near_object_b, PLACEHOLDER)

i32 St06_step_actor_with_variant_dispatch(Ps1Address r) {
  // The clip number of the last step is saved before the mode handler runs, so a difference
  // between +0xAC and +0xAD afterwards means a new clip was requested.
  wb(r, 0xAD, rb(r, 0xAC));
  keep_previous_pose(r);
  // Reset on every step, so the 0x7FFF that a hit writes lasts only until the next one.
  wh(r, kMachColour, 0x4210);
  draw_random(r, kMachRand);
  // The root is taken once, ahead of the dispatch, so that the handlers can compare a plain
  // distance with limits such as 2048 and 1023.
  ps1_w32(r + kHoverDistance, static_cast<u32>(SquareRoot0(static_cast<i32>(ps1_r32(r + 0x80)))));
  stg::call({kHoverMachineTable, 1}, rb(r, kRecMode), r, "hover machine mode table");
  step_requested_clip(r, hflag(r, kMachPoseMode));
  if (hflag(r, kMachHitVolume)) St06_actor_append_near_object_b(r);
  Shadow_queue_at_ground(r + 0x14, 256, 512, 0);
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_with_variant_dispatch, PLACEHOLDER)

i32 St06_apply_hit_damage_mode_3(Ps1Address r) {
  wh(r, kMachLifeBefore, rh(r, kMachLife));
  const u32 hit = ps1_r32(r + kMachHit);
  // The low 24 bits are the damage, and it counts only if bit 27 or bit 28 is set too. For example
  // 0x08000014 takes 20 from the life, while 0x00000014 takes nothing.
  const u32 damage = hit & 0xFFFFFF;
  if (damage != 0 && (hit & 0x18000000) != 0) {
    wh(r, kMachColour, 0x7FFF);
    wh(r, kMachLife, c_sub(rh(r, kMachLife), static_cast<i32>(damage)));
    sound_at(r, kSoundEnemyHit);
  }
  // Clearing kMachTakeHits keeps this branch from running again on later steps. State 3 is the one
  // that St06_select_mode_from_event_flags refuses to leave, and its step and sub step must start
  // from 0.
  if (rh(r, kMachLife) <= 0) {
    wb(r, 0x0C, rb(r, 0x0C) | 4);
    set_sub(r, 0);
    hset(r, kMachDestroyed, kMachTakeHits);
    wb(r, kRecState, 3);
    wb(r, kRecStep, 0);
  }
  return 1;
}
PC_R4_OVL(st06, St06_apply_hit_damage_mode_3, PLACEHOLDER)

i32 St06_step_actor_height_toward_player(Ps1Address r) {
  const i32 y = rh(r, 0x16);
  // Ground height minus own height, so a positive value is clearance. With y at -500, ground at
  // -100 and the player at -200, the clearance is 400 and the machine sinks to -484. It stops
  // sinking once it is level with the player, and backs up if the ground is more than 16 units
  // above it.
  const i32 d = c_sub(func_80048E6C(r), y);
  if (d < -16)
    back_up(r);
  else if (d > 16 && y < rh(kPlayerY, 0))
    set_y(r, c_add(y, 16));
  else
    set_y(r, y);
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_height_toward_player, PLACEHOLDER)

i32 St06_step_actor_height_in_band(Ps1Address r) {
  // Heights from -1616 to -1584 are left alone. Outside them one move of 16 is made per step:
  // -1617 becomes -1601 and -1583 becomes -1599, both inside the band, so the machine does not bob
  // between the edges. Ground above the machine takes precedence.
  const i32 y = rh(r, 0x16);
  if (func_80048E6C(r) < y)
    back_up(r);
  else if (y < -1616)
    set_y(r, c_add(y, 16));
  else if (y >= -1583)
    set_y(r, c_sub(y, 16));
  else
    set_y(r, y);
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_height_in_band, PLACEHOLDER)

i32 St06_select_mode_from_event_flags(Ps1Address r) {
  const u8 state = rb(r, kRecState);
  // State 3, set when life runs out, is final here, so a late event flag cannot bring the machine
  // back to hunting or travelling.
  if (state > 2) return 0;
  u8 next = state;
  // Being seen wins over travel when both bits are set, and with neither the state stays as it is.
  // kHoverOnLine is dropped even if the state is already 1, so that height correction resumes.
  if (hflag(r, kHoverSeen)) {
    hset(r, 0, kHoverOnLine);
    next = 1;
  } else if (hflag(r, kHoverTravel)) {
    next = 2;
  }
  if (next != state) {
    wb(r, kRecState, next);
    set_timer(r, 0);
    // A 16-bit write, which clears the step byte and the byte after it together.
    ps1_w16(r + kRecStep, 0);
  }
  return 0;
}
PC_R4_OVL(st06, St06_select_mode_from_event_flags, PLACEHOLDER)

i32 St06_step_scene_path_actor(Ps1Address r) {
  // Damage is applied before the state dispatch, so a machine that loses its last life runs state
  // 3 in the same step.
  if (hflag(r, kMachTakeHits)) St06_apply_hit_damage_mode_3(r);
  // One table serves both levels: modes index it from 0 and states from entry 4, so state 2 uses
  // entry 6.
  stg::call({kHoverMachineTable, 1}, 4u + rb(r, kRecState), r, "hover machine state table");
  // Height correction would fight the landing and climbing of the path, and the fall of state 3,
  // so both are left out. Following the player's height needs the seen bit and a distance under
  // 2048; otherwise the machine keeps to its band.
  if (!hflag(r, kHoverOnLine) && rb(r, kRecState) != 3) {
    if (hflag(r, kHoverSeen) && ps1_r32(r + kHoverDistance) < 2048)
      St06_step_actor_height_toward_player(r);
    else
      St06_step_actor_height_in_band(r);
  }
  // A handler reports its end through kMachDone. The next state is chosen first, then the bit is
  // cleared and the sub step reset, so the following step starts the chosen state from its
  // beginning.
  if (hflag(r, kMachDone)) {
    St06_select_mode_from_event_flags(r);
    hset(r, 0, kMachDone);
    set_sub(r, 0);
  }
  // The hit word is dropped after each step, taken or not, so one hit is not counted twice and
  // none is saved up while hits are off.
  ps1_w32(r + kMachHit, 0);
  return 0;
}
PC_R4_OVL(st06, St06_step_scene_path_actor, PLACEHOLDER)

i32 St06_spawn_kind_6_at_point_0(Ps1Address r) {
  const Ps1Address b = func_80031518();
  // With no free record the bomb is skipped silently, including its sound.
  if (b == 0) return 0;
  ps1_w8(b, 1);
  ps1_w8(b + 2, 6);
  ps1_w8(b + 3, 0x80);
  for (u32 i = 8; i < 16; i += 4) ps1_w32(b + i, 0);
  wh(b, kRecTurnRate, 0);
  const Ps1Address j = joint_at(r, 0);
  // The bomb starts at the machine's joint 0. The integer position is written first because
  // fx_from_position works from it.
  for (u32 a = 0; a < 3; ++a) wh(b, 0x14 + 2 * a, rh(j, 2 * a));
  fx_from_position(b);
  ps1_w32(b + 0x9C, 0);
  sound_at(r, 232);
  return 0;
}
PC_R4_OVL(st06, St06_spawn_kind_6_at_point_0, PLACEHOLDER)

i32 St06_steer_by_player_side_and_spawn_kind_6(Ps1Address r) {
  // Nothing is steered or dropped during sub step 0: clip 5 is requested, and only when it is held
  // does clip 10 start the hunt.
  if (rb(r, kRecSubStep) == 0) {
    const bool first = rb(r, 0xAC) != 5;
    clip(r, 5);
    if (first) {
      sound_at(r, 233);
    } else if (clip_held(r)) {
      clip(r, 10);
      set_sub(r, 1);
    }
    return 0;
  }
  // Both positions, the machine's joint 0 and the player's, go to +0xC4 of their records before
  // the probe call below.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0xC4 + i, ps1_r16(joint_at(r, 0) + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(kPlayerRecordAddr + 0xC4 + i, ps1_r16(kPlayerRecordAddr + 0x14 + i));
  ps1_w32(kSideWindow, 0x90002);
  ps1_w8(kSideWindow + 4, 4);
  const i32 side = Actor_probe_target_direction(r, kPlayerRecordAddr, kSideWindow, kSideVector);
  // The turn per step grows with the variant byte: variant 0 turns by 16 and variant 3 by 28.
  const i32 turn = c_add(c_mul(4, rb(r, 0x0D)), 16);
  // Ahead inside the window: straight on; else toward the player's side.
  if ((side & 0x02) == 0) add_yaw(r, (side & 0x01) ? c_neg(turn) : turn);
  wh(r, kMachSpeed, 512);
  func_8002FEA4(r, 512, 0, 0);
  // The timer restarts at 24 to 39 whether or not a bomb falls, so a chance missed through
  // distance, step or a running scene waits for a whole new count. A value of 24 gives the next
  // chance 25 steps later.
  if (timer(r) == 0) {
    set_timer(r, (rand8(r) & 15) + 24);
    if (ps1_r32(r + kHoverDistance) <= 1023 && rb(r, kRecStep) == 0 && !scene_active())
      St06_spawn_kind_6_at_point_0(r);
  } else {
    set_timer(r, timer(r) - 1);
  }
  if (hflag(r, kHoverTravel)) hset(r, kMachDone);
  return 0;
}
PC_R4_OVL(st06, St06_steer_by_player_side_and_spawn_kind_6, PLACEHOLDER)

i32 Stg_path_mover_step(Ps1Address r) {
  // Vertical speed lasts one step; only sub steps 7 and 9 set it again, so the other sub steps
  // travel level.
  wh(r, kMachVSpeed, 0);
  // Read before the switch, so in sub step 7 it is still the old end even after the direction has
  // been flipped.
  const Ps1Address p = target_end(r);
  const bool dir1 = rb(r, kHoverDir) != 0;
  // From sub step 1 a linked machine goes through 2, and an unlinked one through 5, to the pause
  // in 3 and the end of the stop in 4. Sub steps 6 to 9 run to the end point, come down on it,
  // turn round and climb back to 1.
  switch (rb(r, kRecSubStep)) {
    case 0:
      face_end(r);
      wh(r, kMachSpeed, 384);
      if (linked(r)) {
        clip(r, 0);
        set_sub(r, 1);
        wb(r, kHoverStop, dir1 ? 0 : 7);
        hset(r, kHoverOnLine);
      } else {
        if (rb(r, 0xAC) != 3 && rb(r, 0xAC) != 4) clip(r, 12);
        set_sub(r, 6);
        wb(r, kHoverStop, rand8(r) & 7);
      }
      hset(r, kHoverMoving);
      sound_at(r, 230);
      break;
    case 1:
      wh(r, kMachSpeed, 384);
      if (linked(r)) {
        const i32 x = rh(r, 0x14), s = stop_x(r);
        // Direction 1 travels toward smaller x, so arrival is x at or below the stop; direction 0
        // is the reverse. On arrival x takes the end point's value, not the stop's.
        if (dir1 ? x <= s : x >= s) {
          wh(r, 0x14, rh(p, 0));
          fx_from_position(r);
          wh(r, kMachSpeed, 0);
          set_sub(r, 2);
        }
      } else {
        set_sub(r, 5);
      }
      clip(r, 1);
      break;
    case 2:
      clip(r, 1);
      if (clip_held(r)) {
        clip(r, 2);
        set_sub(r, 3);
        wh(r, 0x0C, 8);  // one halfword: the variant byte +0x0D goes to 0 with it
        sound_at(r, 229);
      }
      break;
    case 3:
      clip(r, 2);
      hset(r, 0, kHoverMoving);
      if (clip_held(r)) {
        i32 s = rand8(r) & 7;
        // Avoids the same stop twice in a row by taking its mirror: a repeated 3 becomes 4 and a
        // repeated 0 becomes 7. As 7 is odd, the mirror always differs from the original.
        if (s == rb(r, kHoverPrevStop)) s = 7 - s;
        wb(r, kHoverStop, s);
        wb(r, kHoverPrevStop, s);
        clip(r, 3);
        set_sub(r, 4);
      }
      break;
    case 4:
      clip(r, 3);
      if (clip_held(r)) {
        set_sub(r, 6);
        // Leaves the line and reports the end. Under St06_step_scene_path_actor the done bit puts
        // the sub step back to 0 within the same step, in place of the 6 set above.
        hset(r, 0, kHoverOnLine | kMachDone);
        hset(r, kMachDone);
      }
      break;
    case 5:
      clip(r, 1);
      if (clip_held(r)) {
        clip(r, 2);
        set_sub(r, 3);
        sound_at(r, 229);
      }
      break;
    case 6: {
      hset(r, kHoverMoving);
      wh(r, kMachSpeed, 768);
      const i32 x = rh(r, 0x14), px = rh(p, 0);
      // The speed is high enough to pass the end point, so reaching or crossing it counts as
      // arrival. X is then set exactly, and the speed is zeroed so that the move after the switch
      // does not carry it on.
      if (dir1 ? px >= x : x >= px) {
        wh(r, 0x14, px);
        fx_from_position(r);
        wh(r, kMachSpeed, 0);
        set_sub(r, 7);
      }
      break;
    }
    case 7:
      // Must be set before descending, or the height correction would pull the machine back up
      // toward its band.
      hset(r, kHoverOnLine);
      if (rh(r, 0x16) < rh(p, 2)) {
        wh(r, kMachVSpeed, 256);
      } else {
        set_y(r, rh(p, 2));
        // Flipped at touchdown so that sub step 8, one step later, looks up the opposite end and
        // turns to face it.
        wb(r, kHoverDir, dir1 ? 0 : 1);
        if (!linked(r)) wb(r, 0x0C, rb(r, 0x0C) | 2);
        clip(r, 0);
        sound_at(r, 231);
        set_sub(r, 8);
      }
      break;
    case 8:
      face_end(r);
      set_sub(r, 9);
      break;
    case 9:
      // Ends the climb at exactly -1600, the middle of the band kept by
      // St06_step_actor_height_in_band, so no correction follows when that takes over.
      if (rh(r, 0x16) < -1599) {
        set_y(r, -1600);
        set_sub(r, 1);
      } else {
        wh(r, kMachVSpeed, -256);
      }
      break;
    default: break;
  }
  // The one move for all sub steps, using whatever speeds the case left behind; a case that places
  // the machine exactly must therefore leave both at 0.
  func_8002FEA4(r, rh(r, kMachSpeed), rh(r, kMachVSpeed), 0);
  return 0;
}
PC_R4_OVL(st06, Stg_path_mover_step, PLACEHOLDER)

i32 St06_step_path_mover_fall(Ps1Address r) {
  // The sub step guards the entry work, so the clip request and the effect at joint 0 happen once
  // and not on each step of the fall.
  if (rb(r, kRecSubStep) == 0) {
    set_sub(r, 1);
    clip(r, 9);
    Stg_fx_spawn_kind5_at_point(joint_at(r, 0));
  }
  // The fall speeds up by 24 each step with no upper limit: from rest it is 24, 48, then 72.
  // Forward speed is kept, so the machine drops along its last course.
  wh(r, kMachVSpeed, c_add(rh(r, kMachVSpeed), 24));
  func_8002FEA4(r, rh(r, kMachSpeed), rh(r, kMachVSpeed), 0);
  // Within 320 units above the ground.
  if (c_sub(func_80048E6C(r), 320) < rh(r, 0x16)) {
    wh(r, kMachSpeed, 0);
    wh(r, kMachVSpeed, 0);
    // A 32-bit write: the mode becomes 2 and the three bytes after it become 0, so the new mode
    // does not inherit old values there.
    ps1_w32(r + kRecMode, 2);
    shake_near(r);
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_path_mover_fall, PLACEHOLDER)

i32 St06_set_f32C_flag_1(Ps1Address r) {
  // Ends the state at once: when St06_step_scene_path_actor sees the bit, it picks the next state
  // from the event flags in the same step.
  hset(r, kMachDone);
  return 0;
}
PC_R4_OVL(st06, St06_set_f32C_flag_1, PLACEHOLDER)

i32 St06_step_actor_effect_burst(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      set_timer(r, 3);
      Stg_fx_spawn_kind5_at_point_b(joint_at(r, 0));
      wb(r, kRecStep, 1);
      break;
    case 1: {
      // The timer starts at 3 and is lowered before use, so t runs 2, 1, 0. The bursts then fall
      // on joints 1 and 4, 2 and 5, 3 and 6; with joint 0 from the first step, each of the seven
      // joints bursts once.
      set_timer(r, timer(r) - 1);
      const u32 t = timer(r);
      Stg_fx_spawn_kind5_at_point_b(joint_at(r, 3 - t));
      Stg_fx_spawn_kind5_at_point_b(joint_at(r, 6 - t));
      if (t == 0) wb(r, kRecStep, 2);
      break;
    }
    case 2: {
      const Ps1Address j = joint_at(r, 0);
      // A pool with nothing free only costs the spawned actor; the pickup below is still dropped.
      if (const Ps1Address w = Pool_take_class20_actor()) {
        ps1_w8(w, 1);
        ps1_w8(w + 2, 0);
        ps1_w8(w + 3, 1);
        ps1_w8(w + 4, 1);
        for (u32 i = 8; i < 16; i += 4) ps1_w32(w + i, 0);
        wh(w, 0x14, rh(j, 0));
        wh(w, 0x16, c_sub(rh(j, 2), 192));
        wh(w, 0x18, rh(j, 4));
        for (u32 a = 0; a < 3; ++a) ps1_w32(w + 0x1C + 4 * a, static_cast<u32>(c_sll(rh(j, 2 * a), 16)));
        for (u32 a = 0; a < 3; ++a) wh(w, 0x54 + 2 * a, rh(r, 0x54 + 2 * a));
      }
      // The joint position is copied into a work vector so that raising it by 128 does not alter
      // the joint itself.
      for (u32 i = 0; i < 8; i += 2) ps1_w16(kDropPoint + i, ps1_r16(j + i));
      wh(kDropPoint, 2, c_sub(rh(j, 2), 128));
      Stage_pickup_drop_first(r, kDropPoint);
      wb(r, 0x0C, rb(r, 0x0C) | 1);
      break;
    }
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_effect_burst, PLACEHOLDER)

i32 St06_step_actor_timed_visibility(Ps1Address r) {
  // The count is taken before it is raised, so the first call sees 0 and the tests below compare
  // the number of earlier calls.
  const u32 n = ps1_r16(r + kMachCounter);
  wh(r, kMachCounter, static_cast<i32>(n + 1));
  const auto show = [r](bool on) { wb(r, 0, on ? (rb(r, 0) | 2) : (rb(r, 0) & ~2)); };
  switch (rb(r, 0x0D)) {
    case 0:
      if (n == 0) {
        clip(r, 10);
      } else {
        wh(r, kMachSpeed, 256);
        func_8002FEA4(r, 256, 0, 0);
        add_yaw(r, 1);
      }
      if (n == 600) show(false);
      break;
    case 1:
      clip(r, 0);
      wh(r, kMachSpeed, 192);
      func_8002FEA4(r, 192, 0, 0);
      // The bit is off from count 0, on from 1000 and off again from 1400. Tests for equality mean
      // each change is made once, so the counter must not skip values.
      if (n == 0 || n == 1400) show(false);
      if (n == 1000) show(true);
      break;
    case 2:
      clip(r, 10);
      wh(r, kMachSpeed, 192);
      func_8002FEA4(r, 192, 0, 0);
      if (n == 1100) show(false);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_timed_visibility, PLACEHOLDER)

// The scene walker.
namespace {
constexpr u32 kWalkFlags = 0x348, kWalkRand = 0x34A, kWalkHead = 0x352, kWalkFront = 0x354;
constexpr u8 kWalkDone = 1, kWalkSelectable = 2;
// Lies in the PlayStation's scratchpad memory, which other code may overwrite; the value is
// therefore written right before the pose is built.
constexpr Ps1Address kScratchHeadYaw = 0x1F800132;
// Eight bytes per variant: x at 0, z at 4 and the turn rate at 6, as the walk below reads them.
Ps1Address walk_point(Ps1Address r) { return kWalkerTargetX + 8u * rb(r, 0x0D); }
void unbind_if_selected(Ps1Address r) {
  // Acts only if the player's target is this very actor, so another actor's selection and flag
  // 1541, which is 0x605, are left alone.
  if (player().reach_target != r) return;
  set_flag(1541);
  player().reach_target = 0;
}
}  // namespace

i32 St06_step_state_object_and_draw(Ps1Address r) {
  keep_previous_pose(r);
  wb(r, 0xAD, rb(r, 0xAC));
  wh(r, kMachColour, 0x4210);
  draw_random(r, kWalkRand);
  if (rb(r, kWalkFlags) & kWalkSelectable) unbind_if_selected(r);
  // The walker's table is shared like the hover machine's, but its states begin at entry 3, after
  // the modes.
  stg::call({kWalkerTable, 1}, 3u + rb(r, kRecState), r, "scene walker state table");
  if (rb(r, kWalkFlags) & kWalkDone) {
    wb(r, kRecState, 0);
    wb(r, kRecStep, 0);
    wb(r, kWalkFlags, rb(r, kWalkFlags) & ~kWalkDone);
  }
  play_requested_clip(r);
  // The head angle has to be in place before Actor_pose_build_yaw, and the clip must have been
  // played by then, or the pose would lag a step behind.
  ps1_w16(kScratchHeadYaw, ps1_r16(r + kWalkHead));
  Actor_pose_build_yaw(r);
  // The two low bits of byte 0 work separately: bit 0 guards the draw call and bit 1 the ground
  // shadow.
  if (rb(r, 0) & 1) func_80051B68(r, 3, -1, 0);
  if (rb(r, 0) & 2) Shadow_queue_at_ground(r + 0x14, 48, 512, 0);
  return 0;
}
PC_R4_OVL(st06, St06_step_state_object_and_draw, PLACEHOLDER)

i32 St06_init_offset_waypoint_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  func_8002F9C4(r, 0);
  wh(r, 0x34C, 0);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x158 + 2 * a, 538);
  wb(r, kWalkFlags, kWalkSelectable);
  for (u32 i = 0; i < 12; i += 4) ps1_w32(kWalkerFrontFx + i, ps1_r32(r + 0x1C + i));
  Position_add_rotated_offset(r + kWalkFront, kWalkerFrontFx, rh(r, kRecYaw), 256, 0, 0);  // 16 units
  ps1_w32(r + kMachLifeStart, 0x00800080);
  wh(r, kMachLife, 128);
  ps1_w32(r + 0x78, kWalkerProbe);
  ps1_w32(r + 0x10, kWalkerDrawWord);
  wh(r, kWalkHead, 0);
  wh(r, 0x54, 0);
  wh(r, 0x58, 0);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x44 + 2 * a, 0);
  wb(r, kRecMode, 1);
  // Subtype 0 starts in state 0, and every other subtype in state 1.
  wb(r, kRecState, rb(r, kRecSubtype) != 0 ? 1 : 0);
  wb(r, kRecStep, 0);
  clip(r, 0);
  Actor_anim_select_no_yaw_pose(r, 0, 0);
  // Runs a full step at once so that the actor is posed in the step that creates it. It must come
  // last, because it reads the state, clip and flags set above.
  St06_step_state_object_and_draw(r);
  return 0;
}
PC_R4_OVL(st06, St06_init_offset_waypoint_actor, PLACEHOLDER)

i32 St06_dispatch_offset_waypoint_actor(Ps1Address r) {
  return stg::call({kWalkerTable, 1}, rb(r, kRecMode), r, "scene walker mode table");
}
PC_R4_OVL(st06, St06_dispatch_offset_waypoint_actor, PLACEHOLDER)

i32 St06_unbind_player_and_set_flag_605(Ps1Address r) {
  unbind_if_selected(r);
  return 1;
}
PC_R4_OVL(st06, St06_unbind_player_and_set_flag_605, PLACEHOLDER)

i32 St06_step_actor_walk_to_flag_608(Ps1Address r) {
  const Ps1Address pt = walk_point(r);
  switch (rb(r, kRecStep)) {
    case 0:
      wb(r, kRecStep, 1);
      wh(r, kMachSpeed, 44);
      clip(r, 1);
      wh(r, kRecTurnRate, rh(pt, 6));
      break;
    case 1: {
      if (rb(r, 0xA6) != 0) sound(215);
      add_yaw(r, func_80031BEC(r + 0x14, pt, rh(r, kRecYaw), rh(r, kRecTurnRate)));
      func_8002FEA4(r, rh(r, kMachSpeed), rh(r, 0x46), rh(r, 0x48));
      // Arrival is judged on the ground plane by squared distance, which needs no root; height is
      // ignored. With dx 30 and dz 40 the sum is 2500, so the variant's limit must be above 2500,
      // as an equal value does not count.
      const i32 dx = c_sub(rh(pt, 0), rh(r, 0x14)), dz = c_sub(rh(pt, 4), rh(r, 0x18));
      const u32 d2 = static_cast<u32>(c_add(c_mul(dx, dx), c_mul(dz, dz)));
      if (d2 < ps1_r32(kWalkerArrival + 4u * rb(r, 0x0D))) {
        wb(r, kRecStep, 2);
        clip(r, 0);
        wh(r, kMachSpeed, 0);
        // 1544 is 0x608. It is set once, since step 2 has no case and the actor then stands still.
        set_flag(1544);
      }
      break;
    }
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_walk_to_flag_608, PLACEHOLDER)

i32 St06_step_turn_to_point_flag_609(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      wb(r, kRecStep, 1);
      clip(r, 0);
      wh(r, kRecTurnRate, 32);
      break;
    case 1: {
      const i32 head = rh(r, kWalkHead);
      // The head angle is relative to the body, so the two are added to get the direction looked
      // in. Only the head takes the turn; the body's yaw stays. A returned turn of 0 means nothing
      // is left to correct, which ends the move and sets flag 1545, or 0x609.
      const i32 s = func_80031BEC(r + 0x14, kWalkerHeadPoint, c_add(rh(r, kRecYaw), head), rh(r, kRecTurnRate));
      wh(r, kWalkHead, c_add(head, s));
      if (s == 0) {
        wb(r, kRecStep, 2);
        clip(r, 0);
        set_flag(1545);
      }
      break;
    }
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_turn_to_point_flag_609, PLACEHOLDER)

i32 St06_defer_record_3C0_free_21A8(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st06, St06_defer_record_3C0_free_21A8, PLACEHOLDER)

}  // namespace st06

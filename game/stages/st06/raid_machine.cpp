// Stage overlay 0x06: the raid's wheeled machine: it roams inside the city
// hall's bounds, turns, strikes breakable map tiles and charges them, drops
// into the stage, follows scripted motion for the scenes and bursts when
// destroyed.
#include "game/stages/st06/raid_actors.h"

namespace st06 {
namespace {

// Runs one wheeled machine as a layered state machine: St06_step_timed_motion_actor calls a mode
// handler from a table in overlay memory, and two of the mode handlers call on into the same
// table, roaming states from entry 5 and drop-in states from entry 12. A roaming state does one
// frame of work, leaves its outcome as flag bits and raises kMachDone; Stg_select_actor_mode then
// turns those bits into the next state. Timer, counter, step and sub-step live in the record and
// are shared by the states. The previous pose is saved before the handler runs, so a blocked move
// can be undone, and the model is posed after it.
constexpr u32 kScratchWheel0 = 0x1F800150, kScratchWheel1 = 0x1F800158;

u16 mflags(Ps1Address r) { return flags16(r, kMachFlags); }
bool mflag(Ps1Address r, u16 bit) { return (mflags(r) & bit) != 0; }
// The bits to set come first and the bits to clear second, so mset(r, 0, x) only clears.
void mset(Ps1Address r, u16 set, u16 clear = 0) { set_bits16(r, kMachFlags, set, clear); }
u16 timer(Ps1Address r) { return ps1_r16(r + kMachTimer); }
void set_timer(Ps1Address r, i32 t) { wh(r, kMachTimer, t); }
u16 counter(Ps1Address r) { return ps1_r16(r + kMachCounter); }
void set_counter(Ps1Address r, i32 n) { wh(r, kMachCounter, n); }
void clip(Ps1Address r, i32 c) { wb(r, 0xAC, c); }
void speed(Ps1Address r, i32 s) { wh(r, kMachSpeed, s); }
i32 turn_dir(Ps1Address r) { return static_cast<i8>(rb(r, kMachTurnDir)); }
void set_turn_dir(Ps1Address r, i32 d) { wb(r, kMachTurnDir, d); }
void add_yaw(Ps1Address r, i32 d) { wh(r, kRecYaw, c_angle(c_add(rh(r, kRecYaw), d))); }
void move(Ps1Address r, i32 forward, i32 down = 0) { func_8002FEA4(r, forward, down, 0); }
// Subtype 0 is the slow form. The selector writes subtype 0 after a blocked move, so a fast
// machine drops from 512 to 256 from then on.
i32 roam_speed(Ps1Address r) { return rb(r, kRecSubtype) == 0 ? 256 : 512; }
// The step's first frame: true once, as the step's marker byte is set.
bool first_frame(Ps1Address r) {
  if (rb(r, kRecSubStep) != 0) return false;
  wb(r, kRecSubStep, 1);
  return true;
}
// Clearing the sub-step re-arms first_frame, so the new step runs its set-up on the next call. The
// timer is left alone.
void go_step(Ps1Address r, i32 step) {
  wb(r, kRecStep, step);
  wb(r, kRecSubStep, 0);
}
// One frame of a running count: false once it has run out.
bool count_down(Ps1Address r) {
  // A timer of N gives true N - 1 times and false on call N: 15 allows 14 running frames. A timer
  // already at 0 stays there instead of wrapping to 65535.
  if (timer(r) == 0) return false;
  set_timer(r, timer(r) - 1);
  return timer(r) != 0;
}
// The turn direction the low bits of a random pick give.
i32 dir_of(i32 v) { return (v & 2) ? 1 : (v & 4) ? -1 : 0; }

Ps1Address table() { return kRaidMachineTable; }

// The roaming bounds of the city hall floor (i16 x, z).
bool inside_bounds(i32 x, i32 z) {
  // x is limited on both sides, but z only has an upper limit, and only for x up to -3072. The
  // diagonal edge meets the flat one: at x = -7168 it allows z up to 11104 - 7168 = 3936. At x =
  // -8000, z = 3000 is inside (11000) and z = 4000 is outside (12000).
  if (x < -10079 || x > 11104) return false;
  if (x >= -7167 && x <= -3072 && z > 3936) return false;
  if (x <= -7168 && z > 1024 && z - x > 11104) return false;
  return true;
}

// The ground 108 units to the side along z and along x is level with the
// previous height: y then stands on it.
bool ground_level(Ps1Address r) {
  // Scratch space for the probe point, three halfwords long. The charge's burst point starts at
  // +0xD08, just past it.
  constexpr Ps1Address p = kGameLocalsAddr + 0xD00;
  const i32 yaw = rh(r, kRecYaw), y0 = rh(r, 0x2E);
  const i32 x = rh(r, 0x14), y = rh(r, 0x16), z = rh(r, 0x18);
  // The yaw quadrant picks which two sides are tested: yaw 0 probes z - 108 and x - 108, yaw 2048
  // probes z + 108 and x + 108.
  const i32 dz = (yaw >= 1024 && yaw <= 3071) ? 108 : -108;
  const i32 dx = yaw > 2047 ? 108 : -108;
  const i32 pts[2][3] = {{x, y, z + dz}, {x + dx, y, z}};
  i32 g = 0;
  for (const auto& q : pts) {
    for (u32 a = 0; a < 3; ++a) wh(p, 2 * a, q[a]);
    g = Map_ground_height(p);
    // The match must be exact, and a mismatch at either point leaves y untouched, so the caller
    // can still undo the move.
    if (g != y0) return false;
  }
  set_y(r, g);
  return true;
}

// Common end of a failed roaming move. The caller raises kMachTileHit or kMachBlocked first;
// neither is cleared here, so the selector can still read the cause. Dropping kMachTurned makes a
// later free choice start with a turn.
void end_blocked(Ps1Address r) {
  restore_previous_position(r);
  set_counter(r, 0);
  speed(r, 0);
  clip(r, 0);
  mset(r, 0, kMachDone | kMachTurned);
  mset(r, kMachDone);
}

// A kind-5 effect at a point.
void burst_at(Ps1Address point) { Stg_fx_spawn_kind5_at_point(point); }

}  // namespace

i32 St06_init_timed_motion_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  wh(r, 0x54, 0);
  wh(r, 0x58, 0);
  wh(r, kRecTurnRate, 0);
  // From here on init fills the record's own fields. The previous position is not set here; the
  // per-frame step saves it before a handler can need it.
  func_8002F9C4(r, r + kRecSubtype);
  for (u32 a = 0; a < 3; ++a) wh(r, 0x158 + 2 * a, 512);
  wh(r, kMachFlags, kMachStartFlags);
  set_timer(r, 0);
  set_counter(r, 0);
  ps1_w32(r + kMachHitValue, 0);
  ps1_w32(r + kMachHit, 0);
  ps1_w32(r + kMachHit + 4, 0);
  wh(r, 0x354, 0);
  ps1_w32(r + kMachWheels, 0);
  const i32 base = ps1_r8(kind_row20(r) + 8);
  // Subtype 0 gets twice the life of the others: a base of 100 gives 1600 against 800.
  const i32 life = c_mul(base, rb(r, kRecSubtype) == 0 ? 16 : 8);
  wh(r, kMachLife, life);
  ps1_w32(r + kMachProbe, kRaidMachineProbe);
  wh(r, kMachLifeStart, life);
  wh(r, kMachLifeStart + 2, life);
  const u8 spawn = rb(r, 0x0C);
  // Bit 2 of the spawn byte wins over bit 0x10 when both are set. Bit 0x10 is read again after a
  // landing, so the byte has to keep it.
  wb(r, kRecMode, (spawn & 2) ? 4 : (spawn & 0x10) ? 3 : 1);
  wb(r, kRecState, 0);
  wb(r, kRecStep, 0);
  wb(r, kRecSubStep, 0);
  clip(r, 0);
  Actor_anim_select_no_yaw_pose(r, 0, 0);
  wh(r, kMachColour, 0x4210);
  return 0;
}
PC_R4_OVL(st06, St06_init_timed_motion_actor, PLACEHOLDER)

i32 St06_actor_append_near_object_a(Ps1Address r) {
  machine_hit_volume(r);
  return 1;
}
PC_R4_OVL(st06, St06_actor_append_near_object_a, PLACEHOLDER)

i32 St06_step_timed_motion_actor(Ps1Address r) {
  // The last clip, the pose and a fresh random value are stored before the mode handler runs,
  // because handlers change the clip, restore the old position and pick states from that value.
  // Resetting the colour here makes the white of a hit last a single frame.
  wb(r, 0xAD, rb(r, 0xAC));
  keep_previous_pose(r);
  wh(r, kMachColour, 0x4210);
  draw_random(r, kMachRand);
  stg::call({table(), 1}, rb(r, kRecMode), r, "raid machine mode table");
  if (mflag(r, kMachPoseMode)) {
    play_requested_clip(r);
    if (rb(r, kRecMode) != 4) {
      i32 w0 = rh(r, kMachWheels), w1 = rh(r, kMachWheels + 2);
      // Spinning on the spot turns the two wheels against each other, 40 units a frame. Otherwise
      // both roll by half the speed, so 256 gives 128 and the charge's -144 gives -72, rolling
      // backward.
      if (mflag(r, kMachSpinning)) {
        const i32 d = c_mul(turn_dir(r), 40);
        w0 = c_add(w0, d);
        w1 = c_sub(w1, d);
      } else {
        const i32 d = c_sra(rh(r, kMachSpeed), 1);
        w0 = c_add(w0, d);
        w1 = c_add(w1, d);
      }
      wh(r, kMachWheels, c_angle(w0));
      wh(r, kMachWheels + 2, c_angle(w1));
    }
    // The angles go to the scratchpad right before the pose build. Mode 4 skips the rolling above
    // but still writes the angles it has.
    ps1_w16(kScratchWheel0, ps1_r16(r + kMachWheels));
    ps1_w16(kScratchWheel1, ps1_r16(r + kMachWheels + 2));
    Actor_pose_build_yaw(r);
  } else {
    func_800322A8(r, rb(r, 0xAC), rb(r, 0xA4));
  }
  if (mflag(r, kMachHitVolume)) St06_actor_append_near_object_a(r);
  Shadow_queue_at_ground(joint_at(r, 0), 192, 512, 0);
  return 0;
}
PC_R4_OVL(st06, St06_step_timed_motion_actor, PLACEHOLDER)

i32 St06_apply_hit_damage_step_2(Ps1Address r) {
  wh(r, kMachLifeBefore, rh(r, kMachLife));
  // The low 24 bits are the damage, and it counts only if at least one of the bits 0x18000000 is
  // set: 0x08000010 takes 16 life, 0x01000010 takes none.
  const u32 hit = ps1_r32(r + kMachHit);
  const u32 damage = hit & 0xFFFFFF;
  if (damage != 0 && (hit & 0x18000000) != 0) {
    wh(r, kMachColour, 0x7FFF);
    wh(r, kMachLife, c_sub(rh(r, kMachLife), static_cast<i32>(damage)));
    sound_at(r, kSoundEnemyHit);
  }
  if (rh(r, kMachLife) <= 0) {
    // One little-endian word sets the mode byte to 2, the byte after it to 1 and the next two to
    // 0. Clearing kMachTakeHits closes the callers' gate, so this is not repeated on later frames.
    ps1_w32(r + kRecMode, 0x102);
    mset(r, kMachDestroyed, kMachTakeHits);
  }
  return 1;
}
PC_R4_OVL(st06, St06_apply_hit_damage_step_2, PLACEHOLDER)

i32 Stg_select_actor_mode(Ps1Address r) {
  // Picks the state that follows a finished one. The tests run by priority: a finished turn, an
  // earned charge, a struck tile, a blocked path, the fast subtype, a forced straight run, then
  // chance. A flag that decides the choice is mostly cleared with it, so it acts once.
  const i32 rnd = rb(r, kMachRand);
  const i32 R = ps1_r16(r + kMachRand);
  const u8 state = rb(r, kRecState);
  set_timer(r, 0);
  if (state == 2) {
    wb(r, kRecState, 1);
    mset(r, 0, kMachSpinning);
    wb(r, kRecStep, rnd % 6);
    set_timer(r, 120);
    // rnd % 6 gives 0 to 5: 0 and 1 run straight, 2 and 3 curve with +1, 4 and 5 with -1. The step
    // written above does not last, since the caller zeroes it.
    set_turn_dir(r, dir_of(rnd % 6));
    return 0;
  }
  if (state == 3 && mflag(r, kMachCharge)) {
    wb(r, kRecState, 4);
    mset(r, 0, kMachCharge);
    wb(r, kRecStep, 0);
    return 0;
  }
  // States from 7 up would index the drop-in entries, which begin at 12 = 5 + 7, so they are left
  // alone.
  if (state >= 7) return 0;
  if (mflag(r, kMachTileHit)) {
    wb(r, kRecState, 3);
    mset(r, 0, kMachTileHit);
    wb(r, kRecStep, 0);
  } else if (mflag(r, kMachBlocked)) {
    wb(r, kRecState, 5);
    set_turn_dir(r, -1);
    mset(r, kMachSpinning, kMachBlocked);
    wb(r, kRecSubtype, 0);
    // 16 to 127 frames. At the timed turns' 16 units a frame that is 256 to 2032, just short of
    // half a circle of 4096.
    set_timer(r, R % 112 + 16);
  } else if (rb(r, kRecSubtype) != 0) {
    wb(r, kRecStep, 0);
    if (state == 0) {
      wb(r, kRecState, 6);
      set_turn_dir(r, 1);
      mset(r, kMachSpinning);
    } else {
      wb(r, kRecState, 1);
      set_timer(r, 0x4000);
      set_turn_dir(r, 0);
      mset(r, 0, kMachSpinning);
    }
  } else if (mflag(r, kMachStraight)) {
    wb(r, kRecState, 1);
    mset(r, 0, kMachStraight | kMachSpinning);
    set_timer(r, 120);
    set_turn_dir(r, 0);
  } else {
    const i32 pick = rnd & 7;
    wb(r, kRecStep, pick);
    // Without kMachTurned a turn is certain; with it, only picks 6 and 7 turn, two chances in
    // eight. The turn lasts 16 to 78 frames.
    if (pick > 5 || !mflag(r, kMachTurned)) {
      wb(r, kRecState, 2);
      mset(r, kMachSpinning);
      set_timer(r, R % 63 + 16);
      set_turn_dir(r, (rnd & 1) ? 1 : -1);
    } else {
      wb(r, kRecState, 1);
      mset(r, 0, kMachSpinning);
      set_timer(r, 120);
      set_turn_dir(r, dir_of(pick));
    }
  }
  return 0;
}
PC_R4_OVL(st06, Stg_select_actor_mode, PLACEHOLDER)

i32 St06_step_actor_modes_with_f32C_requests(Ps1Address r) {
  // Damage is applied before the state runs, and the hit word is zeroed at the end so one hit
  // cannot count twice.
  if (mflag(r, kMachTakeHits)) St06_apply_hit_damage_step_2(r);
  stg::call({table(), 1}, 5u + rb(r, kRecState), r, "raid machine state table");
  if (mflag(r, kMachDone)) {
    Stg_select_actor_mode(r);
    mset(r, 0, kMachDone);
    // Only the step is reset here, not the sub-step. A state that uses first_frame must therefore
    // finish with go_step(r, 0), or the next one would skip its set-up.
    wb(r, kRecStep, 0);
  }
  func_80051B68(r, 1, 0, 0x1000008);
  ps1_w32(r + kMachHit, 0);
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_modes_with_f32C_requests, PLACEHOLDER)

i32 St06_step_actor_ground_snap_after_wait(Ps1Address r) {
  clip(r, 0);
  // The timer is tested again after the decrement, so a wait of 1 ends in this call and a wait of
  // 0 ends at once. kMachGroundTest, set here, turns on the level-ground check of the roaming
  // move.
  if (timer(r) != 0) set_timer(r, timer(r) - 1);
  if (timer(r) == 0) {
    mset(r, kMachDone | kMachGroundTest);
    set_y(r, func_80048E6C(r));
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_ground_snap_after_wait, PLACEHOLDER)

i32 Stg_step_bounded_turning_move(Ps1Address r) {
  clip(r, 1);
  // The sound plays at 0 and the count restarts at 9, which makes one sound every 10 calls.
  if (counter(r) == 0) {
    sound_at(r, 234);
    set_counter(r, 9);
  } else {
    set_counter(r, counter(r) - 1);
  }
  if (timer(r) == 0) {
    mset(r, kMachDone);
    speed(r, 0);
    return 0;
  }
  set_timer(r, timer(r) - 1);
  // A full 120-frame run with a turn direction curves by 480 units, a bit over a tenth of a
  // circle.
  add_yaw(r, c_mul(4, turn_dir(r)));
  speed(r, roam_speed(r));
  move(r, rh(r, kMachSpeed));
  const u32 code = Contact_probe_actor(r);
  const i32 hp = code != 0 ? Stage_idx_hit_mask_hp(static_cast<i32>(code)) : 0;
  // The sign of the hit points sorts the contact: above 0 is a tile that can be struck, below 0
  // blocks, and 0 counts as free, the same as no contact. The ground test comes last because it
  // writes y when it succeeds.
  if (hp > 0) {
    mset(r, kMachTileHit);
    end_blocked(r);
  } else if (hp < 0 || !inside_bounds(rh(r, 0x14), rh(r, 0x18)) ||
             (mflag(r, kMachGroundTest) && !ground_level(r))) {
    mset(r, kMachBlocked);
    end_blocked(r);
  }
  return 0;
}
PC_R4_OVL(st06, Stg_step_bounded_turning_move, PLACEHOLDER)

i32 St06_step_timed_turn(Ps1Address r) {
  clip(r, 0);
  if (timer(r) != 0) {
    set_timer(r, timer(r) - 1);
    speed(r, 0);
    add_yaw(r, c_mul(16, turn_dir(r)));
  } else {
    // kMachTurned records that a turn has been made, which lets the selector's free choice pick a
    // run instead of another turn.
    mset(r, kMachDone | kMachTurned);
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_timed_turn, PLACEHOLDER)

i32 Stg_step_city_hall_terrain_probe(Ps1Address r) {
  // Step 0 hammers the tile in front while its 141-frame timer runs; step 1 plays the closing
  // clip. Both end the state through kMachDone, with kMachStraight asking for a straight run
  // unless a charge was earned.
  if (rb(r, kRecStep) == 0) {
    if (first_frame(r)) {
      clip(r, 4);
      set_timer(r, 141);
      set_counter(r, 0);
      return 0;
    }
    if (!count_down(r)) {
      restore_previous_position(r);
      speed(r, 0);
      go_step(r, 1);
      return 0;
    }
    if (!strike_frame(r)) return 0;
    set_counter(r, counter(r) + 1);
    // The machine moves forward only to find what it would touch, then goes back, so it strikes
    // without advancing.
    move(r, roam_speed(r));
    const u32 code = Contact_probe_actor(r);
    const i32 h = code != 0 ? Stage_idx_hit_mask_hp(static_cast<i32>(code)) : -1;
    restore_previous_position(r);
    if (h < 0) {
      go_step(r, 1);
      return 0;
    }
    if (scene_active()) return 0;
    Stage_idx_damage_hit_mask(static_cast<i32>(code), 5);
    // h was read before the damage call. At 0 the tile was already broken, so there is no burst;
    // at 5 or less this blow of 5 uses up what was left and the hammering ends after its burst.
    if (h == 0) {
      go_step(r, 1);
      return 0;
    }
    burst_at(joint_at(r, (counter(r) & 1) ? 2 : 4));
    sound_at(r, 236);
    if (h > 5) {
      // A tile that still holds after the ninth strike earns the charge. The hammering goes on,
      // and the selector reads the flag once this state is done.
      if (counter(r) == 9) mset(r, kMachCharge);
    } else {
      go_step(r, 1);
    }
    return 0;
  }
  if (first_frame(r)) {
    // The clip follows the parity of the last strike, just as the burst joint does, so the machine
    // recovers from the side it last struck with.
    clip(r, (counter(r) & 1) ? 5 : 6);
    return 0;
  }
  if (clip_held(r)) {
    mset(r, kMachDone | kMachStraight);
    go_step(r, 0);
    set_timer(r, 0);
    set_counter(r, 0);
  }
  return 0;
}
PC_R4_OVL(st06, Stg_step_city_hall_terrain_probe, PLACEHOLDER)

i32 Stg_step_charge_attack(Ps1Address r) {
  constexpr Ps1Address kBurstPoint = kGameLocalsAddr + 0xD08;
  const u8 step = rb(r, kRecStep);
  // Step 2 has no set-up case: its timer of 15 comes from step 1, and it falls through to move on
  // its first frame. The other steps spend that frame on set-up.
  if (first_frame(r)) {
    switch (step) {
      case 0: clip(r, 7); set_timer(r, 68); return 0;
      case 1: clip(r, 8); set_timer(r, 14); sound_at(r, 237); return 0;
      case 3: clip(r, 9); set_timer(r, 30); return 0;
      case 4: clip(r, 10); set_timer(r, 20); return 0;
      default: break;
    }
  }
  const bool running = count_down(r);
  switch (step) {
    case 0:
      if (running) {
        speed(r, -144);
        move(r, -144);
        // Backing into something cancels only that frame's move; the wind-up still runs its full
        // time.
        if (Contact_probe_actor(r) != 0) restore_previous_position(r);
      } else {
        speed(r, 0);
        go_step(r, 1);
      }
      break;
    case 1:
      if (!running) {
        go_step(r, 2);
        set_timer(r, 15);
      }
      break;
    case 2: {
      // After 14 moves without contact the recoil is skipped and the state goes straight to its
      // closing step.
      if (!running) {
        go_step(r, 4);
        break;
      }
      speed(r, 1024);
      move(r, 1024);
      const u32 code = Contact_probe_actor(r);
      if (code == 0) break;
      // During a scene the contact still stops the machine and throws it back, but the tile takes
      // no damage and shows no burst.
      if (!scene_active()) {
        const i32 h = Stage_idx_hit_mask_hp(static_cast<i32>(code));
        Stage_idx_damage_hit_mask(static_cast<i32>(code), 15);
        if (h > 0) {
          const i32 yaw = rh(r, kRecYaw);
          const Ps1Address j = joint_at(r, 0);
          // Divisions, not shifts: they truncate toward zero.
          wh(kBurstPoint, 0, c_add(rh(j, 0), c_div(rsin(yaw), 32)));
          wh(kBurstPoint, 2, rh(j, 2));
          wh(kBurstPoint, 4, c_add(rh(j, 4), c_div(rcos(yaw), 32)));
          burst_at(kBurstPoint);
        }
      }
      restore_previous_position(r);
      go_step(r, 3);
      speed(r, -128);
      shake_near(r);
      sound_at(r, 238);
      break;
    }
    case 3:
      // The recoil fades from -128 by 16 a frame, so it covers 8 moves adding up to -576. After
      // that the position is held until the 30-frame timer ends.
      if (rh(r, kMachSpeed) < 0) {
        move(r, rh(r, kMachSpeed));
        speed(r, c_add(rh(r, kMachSpeed), 16));
      } else {
        restore_previous_position(r);
        speed(r, 0);
      }
      // The halfword write sets step 4 and clears the byte after it.
      if (!running) ps1_w16(r + kRecStep, 4);
      break;
    case 4:
      if (!running) {
        mset(r, kMachDone | kMachStraight);
        go_step(r, 0);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, Stg_step_charge_attack, PLACEHOLDER)

i32 St06_step_timed_turn_then_flag_linked(Ps1Address r) {
  clip(r, 0);
  if (timer(r) != 0) {
    set_timer(r, timer(r) - 1);
    add_yaw(r, c_mul(16, turn_dir(r)));
  } else {
    // Unlike St06_step_timed_turn, this ends with kMachStraight, so the selector sends the machine
    // straight on rather than choosing by chance.
    mset(r, kMachDone | kMachStraight);
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_timed_turn_then_flag_linked, PLACEHOLDER)

i32 St06_step_turn_toward_fixed_point(Ps1Address r) {
  // The target is stored once, then yaw closes in by the step func_80031BEC returns. A step of 0
  // means nothing is left to turn and ends the state.
  if (rb(r, kRecStep) == 0) {
    wb(r, kRecStep, 1);
    clip(r, 1);
    wh(r, kMachTarget, 512);
    wh(r, kMachTarget + 2, -769);
    wh(r, kMachTarget + 4, 5120);
  }
  const i32 s = func_80031BEC(r + 0x14, r + kMachTarget, rh(r, kRecYaw), 16);
  add_yaw(r, s);
  if (s == 0) mset(r, kMachDone);
  return 0;
}
PC_R4_OVL(st06, St06_step_turn_toward_fixed_point, PLACEHOLDER)

i32 St06_step_timed_actor_pickup_drop(Ps1Address r) {
  static constexpr u32 kBurstJoints[4] = {3, 2, 1, 0};
  switch (rb(r, kRecStep)) {
    case 0:
      set_timer(r, 15);
      if (rb(r, kRecState) != 0) clip(r, 11);
      wb(r, kRecStep, 1);
      break;
    case 1: {
      set_timer(r, timer(r) - 1);
      const i32 t = timer(r);
      // With the timer at 15 the bursts come on calls 3, 7, 11 and 15 of this step, at joints 3,
      // 2, 1 and 0: t = 8 gives index (12 - 8) / 4 = 1, joint 2.
      if (t == 12 || t == 8 || t == 4 || t == 0) burst_at(joint_at(r, kBurstJoints[(12 - t) / 4]));
      if (t == 0) {
        // The pickup falls with the last burst, and step 2 has no case, so it cannot drop twice.
        Contact_clear_carry_links(r);
        Stage_pickup_drop_first(r, joint_at(r, 0));
        wb(r, 0x0C, rb(r, 0x0C) | 1);
        wb(r, kRecStep, 2);
      }
      break;
    }
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_timed_actor_pickup_drop, PLACEHOLDER)

i32 St06_run_follow_fall_land_state(Ps1Address r) {
  if (mflag(r, kMachTakeHits)) St06_apply_hit_damage_step_2(r);
  stg::call({table(), 1}, 12u + rb(r, kRecState), r, "raid machine drop-in table");
  ps1_w32(r + kMachHit, 0);
  return 0;
}
PC_R4_OVL(st06, St06_run_follow_fall_land_state, PLACEHOLDER)

i32 St06_step_actor_landing(Ps1Address r) {
  switch (rb(r, kRecSubStep)) {
    case 0:
      clip(r, 2);
      mset(r, kMachHitVolume);
      set_timer(r, 5);
      wh(r, kMachVSpeed, 0);
      wb(r, kRecSubStep, 1);
      break;
    case 1: {
      clip(r, 2);
      // For five frames the machine keeps only its forward speed; then the fall speed grows by 48
      // a frame.
      if (timer(r) != 0)
        set_timer(r, timer(r) - 1);
      else
        wh(r, kMachVSpeed, c_add(rh(r, kMachVSpeed), 48));
      move(r, rh(r, kMachSpeed), rh(r, kMachVSpeed));
      const i32 g = func_80048E6C(r);
      // y grows downward, so a ground height below y in value means the machine has sunk past it.
      // It is set back onto the ground before the landing clip starts.
      if (g < rh(r, 0x16)) {
        set_y(r, g);
        clip(r, 3);
        speed(r, 0);
        wh(r, kMachVSpeed, 0);
        shake_near(r);
        sound_at(r, 239);
        wb(r, kRecSubStep, 2);
      }
      break;
    }
    case 2:
      clip(r, 3);
      if (clip_held(r)) {
        if (rb(r, 0x0C) & 0x10) {
          wb(r, kRecMode, 3);
        } else {
          wb(r, kRecMode, 1);
          set_timer(r, 15);
        }
        wb(r, kRecState, 0);
        wb(r, kRecStep, 0);
        wb(r, kRecSubStep, 0);
      }
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_actor_landing, PLACEHOLDER)

i32 St06_step_fall_and_land_with_shake(Ps1Address r) {
  wh(r, kMachVSpeed, c_add(rh(r, kMachVSpeed), 48));
  clip(r, 12);
  move(r, rh(r, kMachSpeed), rh(r, kMachVSpeed));
  const i32 g = func_80048E6C(r);
  if (g < rh(r, 0x16)) {
    speed(r, 0);
    wh(r, kMachVSpeed, 0);
    // Writes mode 2 with the next three bytes 0, where the damage step puts 1 in the second byte.
    // St06_step_timed_actor_pickup_drop keeps the current clip when its state byte is 0.
    ps1_w32(r + kRecMode, 2);
    shake_near(r);
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_fall_and_land_with_shake, PLACEHOLDER)

i32 St06_copy_pose_from_linked_record(Ps1Address r) {
  const Ps1Address l = ps1_r32(r + kMachLink);
  // MENDED: a link word of 0 (the linked record's spawn found the pool full)
  // was read as a record at address 0; the machine now keeps its own pose.
  if (l != 0) {
    // Position is held twice, as halfwords and as 16.16 words, and both copies must move together.
    // The speed is taken over too, so a later fall carries on along the same course.
    for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0x14 + i, ps1_r16(l + 0x14 + i));
    for (u32 i = 0; i < 12; i += 4) ps1_w32(r + 0x1C + i, ps1_r32(l + 0x1C + i));
    wh(r, kRecYaw, rh(l, kRecYaw));
    wh(r, kMachSpeed, rh(l, kMachSpeed));
  }
  mset(r, 0, kMachHitVolume);
  wh(r, kMachVSpeed, 0);
  clip(r, 0);
  return 0;
}
PC_R4_OVL(st06, St06_copy_pose_from_linked_record, PLACEHOLDER)

i32 St06_step_timed_actor_motion(Ps1Address r) {
  // The count before the increment is the cue clock, and byte +0x0D picks the part played. Variant
  // 1 hides at count 1000, the count at which variant 2 shows itself; variant 2 hides again at
  // 1400.
  const i32 n = counter(r);
  set_counter(r, n + 1);
  const auto show = [r](bool on) { wb(r, 0, on ? (rb(r, 0) | 2) : (rb(r, 0) & ~2)); };
  switch (rb(r, 0x0D)) {
    case 0: clip(r, 1); break;
    case 1:
      clip(r, 1);
      switch (rb(r, kRecStep)) {
        case 0:
          speed(r, 128);
          move(r, 128);
          if (rh(r, 0x14) < 0) {
            wb(r, kRecStep, 1);
            // 128 frames of 16 units make 2048, half a circle, so the machine drives back the way
            // it came.
            set_timer(r, 128);
          }
          break;
        case 1:
          set_turn_dir(r, 1);
          add_yaw(r, 16);
          set_timer(r, timer(r) - 1);
          if (timer(r) == 0) wb(r, kRecStep, 2);
          break;
        default:
          speed(r, 128);
          move(r, 128);
          break;
      }
      if (n == 1000) show(false);
      break;
    case 2:
      St06_copy_pose_from_linked_record(r);
      if (n == 0 || n == 1400) show(false);
      if (n == 1000) show(true);
      break;
    default: show(false); break;
  }
  return 0;
}
PC_R4_OVL(st06, St06_step_timed_actor_motion, PLACEHOLDER)

}  // namespace st06

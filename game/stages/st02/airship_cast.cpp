// Stage overlay 0x02, the airship departure's cast: posed actors, actors that
// drift, turn, spin, climb away and bob by angle and position ramps (with
// sparks), clip actors that chain by frame number, the actor whose model rows
// run two cell sequences and whose clip banks the airship, the looping
// flight-motion objects, the tumbling prop and the effect dispatch.
#include <cmath>
#include <limits>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st02/airship.h"

namespace st02 {
namespace {

// Drives each actor through tables in overlay memory: a mode, state or step byte in the record
// picks an entry, and the routine called raises that byte itself when its part is over. Movement
// is kept in 16.16 fields, and wrappers bring the whole parts into the i16 fields after the step
// has run. Clip actors move on when the current frame number matches a fixed value. Some actors
// reach into others, through a linked record or scene slot 4, and the two sequence actors keep
// their trigger cursors in fixed words outside their records.
constexpr Ps1Address kActorRoutines = 0x801074C0;
// First entry of each group in kActorRoutines, to which the step or state byte is added: spin at
// step 2 is entry 11. Turn has room for 3 entries, spin and climb for 4, so a step raised past its
// group's last entry would call into the next group.
constexpr u32 kDriftSteps = 0, kTurnSteps = 6, kSpinSteps = 9, kClimbSteps = 13, kPosedStates = 17;
constexpr Ps1Address kAnimPhases = 0x80107994;
constexpr u32 kAnimPhaseStates = 10;
constexpr Ps1Address kFlightMotion = 0x80107AAC;
// Particle modes share the flight-motion table and start at entry 3, so flight states must stay
// within 0 to 2.
constexpr u32 kParticleModes = 3;
constexpr Ps1Address kSequenceTable = 0x801076FC;
// Rows of one i16 per frame. The first table ends where the second begins, 66 bytes on, which is
// room for 33 frames.
constexpr Ps1Address kBankClips1to3 = 0x801079E4, kBankClip4 = 0x80107A26, kBankClip7 = 0x80107A6C;
// The object-anim actors' trigger cursors (sequences a and b) and their lists.
constexpr stg::TriggerCursors kObjectAnimCursors{0x8010A608, 0x8010A60C, 0x80107644, 0x80107688};
// A byte holding selector 0 for the tumbling prop's model.
constexpr Ps1Address kSelectorZero = kAirshipLocals + 0x08;

// Record bytes of this cast.
constexpr u32 kCount = 0x0B, kCounter = 0x0C, kHold = 0x0C, kSelector = 0x0C, kCachedSelector = 0x0D;
// Offsets are reused: 0x44 is a linked record for one actor and the 16.16 angles for others, and
// 0x0C is a counter, a hold flag or a selector. Mixing routines of different groups on one record
// would corrupt these fields.
constexpr u32 kAngles16 = 0x44, kAngles = 0x54, kFrameAddr = 0x98, kClip = 0xAC, kLinked = 0x44;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
// Keeps the low 8 bits, so a counter at 0 that is lowered again becomes 255.
void wb(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
void mode_up(Ps1Address r) { head(r).mode = c_u8(head(r).mode + 1); }
void step_up(Ps1Address r) { head(r).step = c_u8(head(r).step + 1); }
// State s with step 0, one halfword store.
void set_state(Ps1Address r, u8 s) { ps1_w16(r + kRecState, s); }
// The word at 0x98 points to the current frame, whose first byte is its number, so it must be
// valid before a routine waits on a frame.
u8 frame_number(Ps1Address r) { return ps1_r8(ps1_r32(r + kFrameAddr)); }
void clip(Ps1Address r, i32 c) { func_800322A8(r, c, 0); }
// Goes from the 16.16 position at 0x1C, 0x20 and 0x24 to the fields at 0x14; movement added to the
// former needs this call to show there.
void round_position(Ps1Address r) { func_80030150(r + 0x1C, r + 0x14); }

i32 fx(Ps1Address r, u32 off) { return ps1_load<i32>(r + off); }
void set_fx(Ps1Address r, u32 off, i32 v) { ps1_store<i32>(r + off, v); }
void add_fx(Ps1Address r, u32 off, i32 d) { set_fx(r, off, c_add(fx(r, off), d)); }
// One axis (0 x, 1 y, 2 z) of the 16.16 angles, in whole units.
void set_angle16(Ps1Address r, u32 axis, i32 units) { set_fx(r, kAngles16 + 4 * axis, c_sll(units, 16)); }

// The drift group's ramps: the sum is formed in double precision and cut
// toward zero into the 32-bit field (a sum past the field's range saturates,
// the defined form of the console's conversion).
void add_double_truncated(Ps1Address r, u32 off, double d) {
  const double sum = std::trunc(static_cast<double>(fx(r, off)) + d);
  // The limits are tested before the cast because converting an out-of-range double to i32 is
  // undefined in C++.
  constexpr double lo = std::numeric_limits<i32>::min(), hi = std::numeric_limits<i32>::max();
  set_fx(r, off, sum <= lo ? std::numeric_limits<i32>::min()
                           : sum >= hi ? std::numeric_limits<i32>::max() : static_cast<i32>(sum));
}

// Writes 512 for three axes. The default colour 0x4210 holds 16 in each five-bit channel.
void standard_scale(Ps1Address r, u16 colour = 0x4210) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 512);
  ps1_w16(r + 0x15E, colour);
}
void posed_frame(Ps1Address r) {
  Actor_anim_step_pose(r);
  Actor_pose_build_yxz(r);
}

// The angle-driven groups: the routine for the step byte, then the 16.16
// angles' integer parts into the i16 angles and the position rounded.
void step_routine(Ps1Address r, u32 group) {
  stg::call({kActorRoutines, 0}, group + head(r).step, r, "scene actor routine table");
}
// The arithmetic shift rounds down, so an angle of -100.5 becomes -101.
void copy_angles_and_round(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + kAngles + 2 * i, c_u16(c_sra(fx(r, kAngles16 + 4 * i), 16)));
  round_position(r);
}
// True in one frame out of four. The counter is global, so actors that use this test emit their
// sparks in the same frames.
bool spark_frame() { return (frame_counter() & 3) == 3; }
void two_sparks(Ps1Address r) {
  Stg_fx7_spawn(r, 400, -100, 0, 1);
  Stg_fx7_spawn(r, -400, -100, 200, 1);
}
void three_sparks(Ps1Address r, i32 z) {
  for (const i32 x : {0, -100, 100}) Stg_fx7_spawn(r, x, 500, z, 0);
}

// Waits for an exact frame number, then changes clip and step together; a frame that is never
// current at the time of a call leaves the actor waiting.
void start_at_frame(Ps1Address r, i32 c, u8 frame) {
  if (frame_number(r) != frame) return;
  clip(r, c);
  step_up(r);
}
void step_at_frame(Ps1Address r, u8 frame) {
  if (frame_number(r) == frame) step_up(r);
}

// Sequences c and d: the sequence table's entries from 72 and from 82, cells
// of 51 x 55 in 5 columns.
constexpr stg::Sequences kSequencesCD{{0x8010A610, 0x8010A614, 0x8010A620, kSequenceTable + 4 * 72},
                                      {0x8010A618, 0x8010A61C, 0x8010A624, kSequenceTable + 4 * 82},
                                      {51, 55, 5}};
// The first two addresses are the cursor words named in kSequencesCD as well, so both constants
// must change together.
constexpr stg::TriggerCursors kSequenceCursorsCD{0x8010A620, 0x8010A624, 0x80107868, 0x801078D0};

// Two bytes per frame: frame 10 is read at table + 20. There is no range check, so the caller must
// keep the frame inside its table.
i16 bank_row(Ps1Address table, u8 frame) { return ps1_load<i16>(table + 2u * frame); }

}  // namespace

i32 pc_hook_stage_entry_register(Ps1Address record) { return func_8002F9C4(record, 0); }

// ---- Posed and selector actors ----

i32 St02_init_scaled_object_anim_0(Ps1Address r) {
  // The colour 0x2108 holds 8 per channel, half the default. Raising the mode at the end keeps
  // this set-up to a single run.
  func_8002F9C4(r, 0);
  ps1_w32(r + 0x78, 0);
  standard_scale(r, 0x2108);
  clip(r, 0);
  mode_up(r);
  return 0;
}

// The table entry is 17 plus the state byte, and the pose is built after the routine so that it
// shows a clip the routine has just started.
i32 St02_scene_step_actor_by_mode_and_pose(Ps1Address r) {
  stg::call({kActorRoutines, 0}, kPosedStates + head(r).state, r, "scene actor routine table");
  posed_frame(r);
  return 0;
}

// The set-up call returns without posing; the state routine and the pose begin with the next call.
i32 St02_scene_update_actor_a(Ps1Address r) {
  if (head(r).mode == 0) return St02_init_scaled_object_anim_0(r);
  return St02_scene_step_actor_by_mode_and_pose(r);
}

i32 St02_update_actor_pos_and_pose(Ps1Address r) {
  round_position(r);
  posed_frame(r);
  return 0;
}

// Binds a model again when the selector byte differs from the cached one, and restarts clip 0
// since the old clip belonged to the old model. Storing the selector afterwards stops the reload
// from repeating.
i32 St02_scene_reload_entry_on_key_change(Ps1Address r) {
  if (rb(r, kSelector) != rb(r, kCachedSelector)) {
    func_8002F9C4(r, r + kSelector);
    clip(r, 0);
  }
  wb(r, kCachedSelector, rb(r, kSelector));
  return 0;
}

// The word store clears the angles at 0x54 and 0x56 together, the halfword store the one at 0x58.
// The model is bound here only if the selector and cached bytes differ.
i32 St02_init_actor_rotation_and_scale(Ps1Address r) {
  mode_up(r);
  ps1_w16(r + 0x58, 0);
  ps1_w32(r + kAngles, 0);
  standard_scale(r);
  return St02_scene_reload_entry_on_key_change(r);
}

// ---- The drift group ----

i32 St02_init_drift_actor_angles(Ps1Address r) {
  step_up(r);
  set_angle16(r, 0, -100);
  set_angle16(r, 1, -3072);
  set_angle16(r, 2, 256);
  // The count matches the ramps of the next step: 180 calls bring the x angle from -100 and the z
  // angle from 256 to about 0.
  wb(r, kCounter, 180);
  return 0;
}

// Per call the x position loses about 3.56 units, 640 over 180 calls, while the y angle gains
// about 4.27, from -3072 to about -2304. The counter is lowered first but tested last, so the call
// that reaches 0 still moves the actor.
i32 Stg_scene_step_actor_drift(Ps1Address r) {
  wb(r, kCounter, rb(r, kCounter) - 1u);
  add_double_truncated(r, 0x1C, -233016.888918016);
  add_double_truncated(r, kAngles16 + 0, 36408.88918016);
  add_double_truncated(r, kAngles16 + 4, 279620.26622976);
  add_double_truncated(r, kAngles16 + 8, -93206.755540992);
  if (rb(r, kCounter) == 0) step_up(r);
  return 0;
}

// Leaves the step byte alone, so the actor rests at the angles reached while its wrapper goes on
// copying and rounding them.
i32 St02_idle_drift_actor_2(Ps1Address) { return 0; }

i32 St02_scene_step_drifting_actor(Ps1Address r) {
  step_routine(r, kDriftSteps);
  copy_angles_and_round(r);
  return 0;
}

// A step that does nothing but pass control to the next one.
i32 St02_scene_advance_actor_state(Ps1Address r) {
  step_up(r);
  return 0;
}

i32 St02_idle_sliding_actor_2(Ps1Address) { return 0; }

// ---- The turn group: its i16 yaw turns, so the 16.16 angles are not copied ----

i32 St02_init_turning_actor(Ps1Address r) {
  step_up(r);
  wb(r, kCounter, 75);
  ps1_w16(r + 0x58, 0);
  ps1_w32(r + kAngles, 0);
  return 0;
}

// Turns 5 units in each of the 75 calls the init sets, including the one that reaches 0: 375 units
// out of 4096 to a full turn.
i32 St02_scene_step_actor_turn(Ps1Address r) {
  wb(r, kCounter, rb(r, kCounter) - 1u);
  if (rb(r, kCounter) == 0) step_up(r);
  ps1_w16(r + 0x56, c_u16(ps1_load<i16>(r + 0x56) + 5));
  return 0;
}

i32 St02_idle_turning_actor_2(Ps1Address) { return 0; }

i32 St02_scene_step_turning_actor(Ps1Address r) {
  // QUIRK: no copy of the 16.16 angles here: its steps turn the i16 yaw itself.
  step_routine(r, kTurnSteps);
  // Runs on after the turn has ended, since it stands outside the step routine.
  func_8002FEA4(r, 256, 0, 0);
  round_position(r);
  return 0;
}

// ---- The spin group ----

i32 St02_init_spin_actor_angles(Ps1Address r) {
  step_up(r);
  set_angle16(r, 0, 0);
  set_angle16(r, 1, 1024);
  set_angle16(r, 2, -256);
  // A count of 1 makes the next step end on its first call.
  wb(r, kCounter, 1);
  return 0;
}

// Waits out the init count, then loads the 45 calls of the spin.
i32 St02_scene_arm_spin_countdown(Ps1Address r) {
  wb(r, kCounter, rb(r, kCounter) - 1u);
  if (rb(r, kCounter) != 0) return 0;
  step_up(r);
  wb(r, kCounter, 45);
  return 0;
}

// Each call takes about 23.87 units from the y angle and adds about 17.07 to z. Over 45 calls y
// goes from 1024 to about -50 and z from -256 to 512.
i32 St02_scene_step_actor_spin(Ps1Address r) {
  add_fx(r, kAngles16 + 4, -0x17DDDD);
  add_fx(r, kAngles16 + 8, 0x111111);
  // Tested before lowering, so counts 45 down to 1 give exactly 45 moves.
  if (rb(r, kCounter) == 1) {
    step_up(r);
    wb(r, kCounter, 45);
  } else {
    wb(r, kCounter, rb(r, kCounter) - 1u);
  }
  return 0;
}

i32 St02_idle_spin_actor_3(Ps1Address) { return 0; }

i32 Stg_scene_step_spinning_actor(Ps1Address r) {
  step_routine(r, kSpinSteps);
  // The copy comes before the sparks here but after them in the climb wrapper, so a spawn that
  // reads the i16 fields would see this frame's values here and the previous ones there.
  copy_angles_and_round(r);
  if (spark_frame()) two_sparks(r);
  return 0;
}

// ---- The climb group ----

i32 St02_init_actor_half_turn_y(Ps1Address r) {
  step_up(r);
  set_angle16(r, 0, 0);
  set_angle16(r, 1, 2048);
  set_angle16(r, 2, 0);
  wb(r, kCounter, 0);
  return 0;
}

// Counts up to 100, moving 10 units in y and 160 in z per call, 1000 and 16000 in all. Odd counts
// from 71 to 99 make 15 bursts of three sparks, and the prop is released once, at 90.
i32 St02_scene_step_actor_pre_departure(Ps1Address r) {
  const u8 n = c_u8(rb(r, kCounter) + 1);
  wb(r, kCounter, n);
  if ((n & 1) != 0 && n >= 71 && n <= 99) three_sparks(r, 400);
  if (n == 90) St02_spawn_kind_0D_at_offset(r, 0, 500, 600);
  if (n == 100) {
    step_up(r);
    // The counter changes meaning here: from now on it runs down, giving the next step 50 calls.
    wb(r, kCounter, 50);
  }
  add_fx(r, 0x20, 0xA0000);
  add_fx(r, 0x24, 0xA00000);
  return 0;
}

// Goes on at 160 units in z for 50 calls, 8000 in all, with no more y movement. Odd counts from 49
// down to 1 give 25 spark bursts.
i32 Stg_scene_step_actor_departure(Ps1Address r) {
  const u8 n = c_u8(rb(r, kCounter) - 1);
  wb(r, kCounter, n);
  add_fx(r, 0x24, 0xA00000);
  if (n == 0) step_up(r);
  if ((n & 1) != 0) three_sparks(r, 300);
  return 0;
}

i32 St02_idle_departing_actor_3(Ps1Address) { return 0; }

i32 Stg_scene_step_ascending_actor(Ps1Address r) {
  step_routine(r, kClimbSteps);
  if (spark_frame()) two_sparks(r);
  copy_angles_and_round(r);
  return 0;
}

// 800 x the sine of 64 x the counter taken as a signed byte: 50 units up and
// down over 64 frames.
i32 St02_scene_step_actor_bob(Ps1Address r) {
  // The step byte serves as a flag for the first call, which clears the counter and leaves y as it
  // was.
  if (head(r).step == 0) {
    wb(r, kCounter, 0);
    head(r).step = 1;
  } else {
    const u8 n = c_u8(rb(r, kCounter) + 1);
    wb(r, kCounter, n);
    // Sets y instead of adding to it, so the bob is centred on 0. At count 16 the angle is 1024,
    // the sine 4096, and 800 x 4096 is 50 units. The change from 127 to -128 shows no jump,
    // because 256 counts are four whole periods.
    set_fx(r, 0x20, c_mul(800, rsin(c_mul(64, c_s8(n)))));
  }
  round_position(r);
  return 0;
}

// ---- Clip actors ----

i32 St02_init_object_anim_10_and_trigger_cursors(Ps1Address r) {
  func_8002F9C4(r, 0);
  clip(r, 16);
  standard_scale(r);
  // The cursors are fixed words, not record fields, so setting up a second such actor would rewind
  // the first one's triggers.
  stg::set_trigger_cursors(kObjectAnimCursors);
  mode_up(r);
  ps1_w16(r + 0x56, 2048);
  return 0;
}

i32 St02_scene_update_actor_b(Ps1Address r) {
  if (head(r).mode == 0) return St02_init_object_anim_10_and_trigger_cursors(r);
  return Stg_actor_run_step_and_animate(r);
}

// Subtypes other than 0 are skipped. The actor is updated before the triggers, so they see the
// frame of this call.
i32 St02_step_sequence_actor_ab(Ps1Address r) {
  if (head(r).subtype != 0) return 0;
  St02_scene_update_actor_b(r);
  return Stg_step_sequence_triggers_ab(r);
}

i32 St02_scene_start_animation_10_clear_count(Ps1Address r) {
  clip(r, 16);
  step_up(r);
  wb(r, kCount, 0);
  return 0;
}

// The numbers in these routine names are hexadecimal: 1B is frame 27. Y rises by about 2.2 units a
// call, and clip 17 starts once four calls have found frame 27; a frame held for two calls counts
// twice.
i32 St02_scene_move_y_count_frame_1B(Ps1Address r) {
  add_fx(r, 0x20, 144179);
  if (frame_number(r) == 27) wb(r, kCount, rb(r, kCount) + 1u);
  if (rb(r, kCount) == 4) {
    clip(r, 17);
    step_up(r);
  }
  return 0;
}

i32 St02_scene_wait_animation_frame_07(Ps1Address r) {
  step_at_frame(r, 7);
  return 0;
}

// Adds 3 units per call, including the call that finds frame 17.
i32 St02_scene_move_y_until_frame_11(Ps1Address r) {
  add_fx(r, 0x20, 0x30000);
  step_at_frame(r, 17);
  return 0;
}

i32 St02_idle_animation_10_4(Ps1Address) { return 0; }

i32 Stg_scene_start_animation_15(Ps1Address r) { return stg::Stg_start_animation(r, 21); }

i32 St02_scene_start_animation_1A_clear_timer(Ps1Address r) {
  clip(r, 26);
  step_up(r);
  wb(r, kCounter, 0);
  return 0;
}

i32 St02_scene_wait_animation_frame_10(Ps1Address r) {
  wb(r, kCounter, rb(r, kCounter) + 1u);
  step_at_frame(r, 16);
  return 0;
}

// Adds 38.5 units in z per call until frame 24 is current.
i32 St02_scene_move_z_until_frame_18(Ps1Address r) {
  add_fx(r, 0x24, 0x268000);
  step_at_frame(r, 24);
  return 0;
}

i32 St02_idle_animation_1A_3(Ps1Address) { return 0; }

i32 St02_scene_start_animation_07_set_timer_5A(Ps1Address r) {
  clip(r, 7);
  step_up(r);
  wb(r, kCounter, 90);
  return 0;
}

// The timer runs down during this wait too, so the 90 calls count from the start of the clip: if
// frame 28 comes after 30 calls, 60 are left.
i32 St02_scene_wait_animation_frame_1C(Ps1Address r) {
  wb(r, kCounter, rb(r, kCounter) - 1u);
  step_at_frame(r, 28);
  return 0;
}

// Signals another actor by raising its mode once the timer reaches 0. The linked word must hold a
// valid record address by then, as it is used without a test.
i32 St02_advance_linked_phase_on_timer(Ps1Address r) {
  wb(r, kCounter, rb(r, kCounter) - 1u);
  if (rb(r, kCounter) != 0) return 0;
  const Ps1Address linked = ps1_r32(r + kLinked);
  mode_up(linked);
  return 0;
}

i32 St02_scene_start_animation_02_at_frame_00(Ps1Address r) {
  start_at_frame(r, 2, 0);
  return 0;
}
// Frame 34 is the cue to change to clip 4, so the clip now playing must reach it.
i32 St02_scene_start_animation_04_at_frame_22(Ps1Address r) {
  start_at_frame(r, 4, 34);
  return 0;
}
i32 St02_idle_animation_02_04_2(Ps1Address) { return 0; }
i32 St02_scene_start_animation_03_at_frame_00(Ps1Address r) {
  start_at_frame(r, 3, 0);
  return 0;
}
i32 St02_scene_start_animation_01_at_frame_00(Ps1Address r) {
  start_at_frame(r, 1, 0);
  return 0;
}
i32 St02_idle_animation_03_01_2(Ps1Address) { return 0; }

i32 Stg_start_animation_7_b(Ps1Address r) { return stg::Stg_start_animation(r, 7); }

i32 St02_scene_start_animation_09(Ps1Address r) {
  clip(r, 9);
  step_up(r);
  return 0;
}
i32 St02_scene_wait_animation_frame_12(Ps1Address r) {
  step_at_frame(r, 18);
  return 0;
}
// Moves 44 units in z per call, the one that finds frame 23 included.
i32 St02_scene_move_z_until_frame_17(Ps1Address r) {
  add_fx(r, 0x24, 0x2C0000);
  step_at_frame(r, 23);
  return 0;
}
i32 St02_idle_animation_09_3(Ps1Address) { return 0; }

// ---- The sequence actor ----

i32 Stg_start_sequence_c(Ps1Address r, i32 index) { return stg::Stg_start_sequence_a(r, index, kSequencesCD); }
// The shared a and b routines work on whichever pair of sequences they are given, so c runs
// through the code for a and d through the code for b.
i32 Stg_start_sequence_d(Ps1Address r, i32 index) { return stg::Stg_start_sequence_b(r, index, kSequencesCD); }
i32 Stg_step_sequences_cd(Ps1Address r) { return stg::Stg_step_sequences_ab(r, kSequencesCD); }
i32 Stg_step_sequence_triggers_cd(Ps1Address r) { return stg::Stg_step_sequence_triggers_ab(r, kSequencesCD); }

i32 Stg_init_sequence_actor_cd(Ps1Address r) {
  func_8002F9C4(r, 0);
  wb(r, 0x143, 0xFF);
  wb(r, 0x147, 0xFF);
  standard_scale(r);
  stg::set_trigger_cursors(kSequenceCursorsCD);
  mode_up(r);
  return 0;
}

i32 St02_dispatch_animation_phase(Ps1Address r) {
  return stg::call({kAnimPhases, 0}, kAnimPhaseStates + head(r).state, r, "animation phase table");
}

// Unlike the other actors with a set-up mode, this one goes on to its phase routine in the set-up
// call.
i32 St02_step_sequence_actor_cd(Ps1Address r) {
  if (head(r).mode == 0) Stg_init_sequence_actor_cd(r);
  St02_dispatch_animation_phase(r);
  // A non-zero hold byte freezes position and animation, while the triggers and the airship's bank
  // below still run.
  if (rb(r, kHold) == 0) {
    round_position(r);
    func_80032488(r);
  }
  Stg_step_sequence_triggers_cd(r);
  Stg_sync_linked_roll_to_anim(r);
  return 0;
}

// The airship in scene slot 4 is held and banked by this actor's clip and frame.
i32 Stg_sync_linked_roll_to_anim(Ps1Address r) {
  const Ps1Address ship = ps1_rec<SceneWork>(kSceneWorkAddr).slots[4];
  if (ship == 0) return 0;
  // Hold is set again in each call before the clip is looked at, so a clip that frees the airship
  // has to clear it every time.
  wb(ship, kHold, 1);
  const u8 f = frame_number(r);
  // Overwrites the i16 angle at 0x58 of the airship's record, so whatever was there before does
  // not add up.
  const auto bank = [ship](i32 z) { ps1_w16(ship + 0x58, c_u16(z)); };
  switch (rb(r, kClip)) {
    case 1:
    case 2:
    case 3: bank(-bank_row(kBankClips1to3, f)); break;
    case 4: bank(-bank_row(kBankClip4, f)); break;
    case 5: bank(318); break;
    case 6: bank(-63); break;
    case 7:
      if (f < 31) {
        bank(-bank_row(kBankClip7, f));
      } else {
        // The exception: from frame 31 the angle is lowered from its present value, so two calls
        // take off 568. The frame test also keeps the table read within its first 31 rows.
        bank(ps1_load<i16>(ship + 0x58) - 284);
        wb(ship, kHold, 0);
      }
      break;
    case 8: bank(-318); break;
    case 9:
      bank(-318);
      // From frame 18 the airship moves by itself again, though its bank is still held at -318.
      if (f >= 18) wb(ship, kHold, 0);
      break;
    default: break;
  }
  return 0;
}

// ---- Flight-motion objects ----

i32 St02_init_flight_motion_object(Ps1Address r) {
  pc_hook_stage_entry_register(r);
  mode_up(r);
  standard_scale(r);
  return 0;
}

// The state byte is the table entry itself, with no offset.
i32 Stg_dispatch_flight_motion_phase(Ps1Address r) {
  return stg::call({kFlightMotion, 0}, head(r).state, r, "flight motion table");
}

i32 St02_scene_update_actor_c(Ps1Address r) {
  if (head(r).mode == 0) return St02_init_flight_motion_object(r);
  return Stg_dispatch_flight_motion_phase(r);
}

i32 St02_step_flight_motion_object_subtype_0(Ps1Address r) {
  if (head(r).subtype != 0) return 0;
  return St02_scene_update_actor_c(r);
}

// The first call starts the clip and clears the counter. The 30th call after it finds the old
// count at 29 and sets state 1; that store also zeroes the step, so the next sequence starts its
// own clip.
i32 Stg_step_flight_motion_sequence_1(Ps1Address r) {
  if (head(r).step == 0) {
    clip(r, 1);
    head(r).step = 1;
    wb(r, kCounter, 0);
  } else {
    const u8 was = rb(r, kCounter);
    wb(r, kCounter, was + 1u);
    func_80032488(r);
    if (was == 29) set_state(r, 1);
  }
  round_position(r);
  return 0;
}

i32 Stg_step_flight_motion_sequence_2(Ps1Address r) {
  if (head(r).step == 0) {
    clip(r, 2);
    head(r).step = 1;
  } else {
    func_80032488(r);
    // Returns to state 0 at frame 71, which closes the loop between the two sequences.
    if (frame_number(r) == 71) set_state(r, 0);
  }
  round_position(r);
  return 0;
}

// Has no exit of its own: the clip goes on until other code changes the state.
i32 Stg_step_flight_motion_sequence_3(Ps1Address r) {
  if (head(r).step == 0) {
    clip(r, 3);
    head(r).step = 1;
  } else {
    func_80032488(r);
  }
  round_position(r);
  return 0;
}

// ---- The tumbling prop and the effects ----

i32 St02_spawn_kind_0D_at_offset(Ps1Address r, i32 x, i32 y, i32 z) {
  // An empty pool gives 0, which is passed on to the caller before anything is written.
  const Ps1Address p = Pool_take_classE0_object();
  if (p == 0) return 0;
  head(p).flags = 1;
  head(p).kind = 0x0D;
  GteMatrix m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  // Turns the offset by the actor's yaw, so it is relative to where the actor faces: with a yaw of
  // 2048, half a turn, (0, 500, 600) becomes (0, 500, -600).
  RotMatrixY(ps1_load<i16>(r + 0x56), &m);
  const GteVectorShort v{c_s16(x), c_s16(y), c_s16(z), 0};
  GteVectorShort t{};
  ApplyMatrixSV(&m, &v, &t);
  const i16 turned[3] = {t.vx, t.vy, t.vz};
  // Adds the whole part of the 16.16 position and keeps 16 bits of the sum.
  for (u32 i = 0; i < 3; ++i) ps1_w16(p + 0x38 + 2 * i, c_u16(turned[i] + c_sra(fx(r, 0x1C + 4 * i), 16)));
  ps1_w32(p + 0x40, 0x808080);
  return static_cast<i32>(p);
}

// Builds the matrix from the current angles, then moves and turns the prop for the next call. The
// first call sets it up and goes straight on.
i32 St02_step_tumbling_arc_fx(Ps1Address p) {
  constexpr u32 kYaw = 0x0E, kRoll = 0x10, kMatrix = 0x18, kSpeed = 0x44;
  if (head(p).mode == 0) {
    ps1_w8(p, rb(p, 0) | 6u);
    // The selector lies in scratch memory shared with the scene's spawners, so it is written again
    // right before its use.
    ps1_w8(kSelectorZero, 0);
    func_8002F9C4(p, kSelectorZero);
    mode_up(p);
    ps1_w16(p + kYaw, 2048);
    ps1_w16(p + kRoll, 0);
    set_fx(p, kSpeed, -16 * 65536);
  }
  // Starts from the stored matrix so that what lies outside the 3 x 3 part survives; that part
  // must be reset, or turns and scale would pile up from call to call.
  GteMatrix m = ps1_rec<GteMatrix>(p + kMatrix);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) m.m[i][j] = i == j ? 4096 : 0;
  RotMatrixZ(ps1_load<i16>(p + kRoll), &m);
  RotMatrixY(ps1_load<i16>(p + kYaw), &m);
  // With 4096 as one, 512 scales the model to an eighth.
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
  ps1_rec<GteMatrix>(p + kMatrix) = m;
  ps1_w16(p + 0x3C, c_u16(ps1_load<i16>(p + 0x3C) - 52));
  // The speed starts at -16 units and gains about 0.33 per call, so it changes sign at the 49th
  // call and the path bends into an arc.
  add_fx(p, kSpeed, 0x53A0);
  ps1_w16(p + 0x3A, c_u16(ps1_load<i16>(p + 0x3A) + c_sra(fx(p, kSpeed), 16)));
  ps1_w16(p + 0x38, c_u16(ps1_load<i16>(p + 0x38) - 23));
  ps1_w16(p + kYaw, c_u16(ps1_load<i16>(p + kYaw) + 64));
  ps1_w16(p + kRoll, c_u16(ps1_load<i16>(p + kRoll) - 40));
  // Queued after the move, so the shadow belongs to the new position.
  Shadow_queue_at_ground(p + 0x38, 500, 512, 0);
  return 0;
}

// Entry 3 plus the mode byte, behind the flight states in the same table.
i32 St02_dispatch_particle(Ps1Address slot) {
  return stg::call({kFlightMotion, 1}, kParticleModes + head(slot).mode, slot, "particle mode table");
}

i32 St02_defer_record_48_free_4244(Ps1Address slot) {
  func_80031988(slot);
  return 0;
}

// Wraps a different release call from the routine above, so the two are not interchangeable
// between record kinds.
i32 St02_defer_record_3C0_free_2970(Ps1Address r) {
  func_80031824(r);
  return 0;
}

// These three leave their argument untouched and return 0, yet each has its own row and address
// below.
i32 func_8010068C(Ps1Address) { return 0; }
i32 func_8010388C(Ps1Address) { return 0; }
i32 func_801066DC(Ps1Address) { return 0; }

}  // namespace st02

PC_R4_OVL(st02, St02_init_scaled_object_anim_0, 0x80101FD8)
PC_R4_OVL(st02, St02_update_actor_pos_and_pose, 0x80102040)
PC_R4_OVL(st02, St02_init_drift_actor_angles, 0x80102080)
PC_R4_OVL(st02, Stg_scene_step_actor_drift, 0x801020B0)
PC_R4_OVL(st02, St02_idle_drift_actor_2, 0x801021D0)
PC_R4_OVL(st02, St02_scene_step_drifting_actor, 0x801021D8)
PC_R4_OVL(st02, St02_scene_advance_actor_state, 0x80102244)
PC_R4_OVL(st02, St02_idle_sliding_actor_2, 0x80102270)
PC_R4_OVL(st02, St02_init_turning_actor, 0x801022CC)
PC_R4_OVL(st02, St02_scene_step_actor_turn, 0x801022F0)
PC_R4_OVL(st02, St02_idle_turning_actor_2, 0x80102330)
PC_R4_OVL(st02, St02_scene_step_turning_actor, 0x80102338)
PC_R4_OVL(st02, St02_init_spin_actor_angles, 0x80102394)
PC_R4_OVL(st02, St02_scene_arm_spin_countdown, 0x801023C0)
PC_R4_OVL(st02, St02_scene_step_actor_spin, 0x801023F4)
PC_R4_OVL(st02, St02_idle_spin_actor_3, 0x80102450)
PC_R4_OVL(st02, Stg_scene_step_spinning_actor, 0x80102458)
PC_R4_OVL(st02, St02_init_actor_half_turn_y, 0x80102514)
PC_R4_OVL(st02, St02_scene_step_actor_pre_departure, 0x80102538)
PC_R4_OVL(st02, Stg_scene_step_actor_departure, 0x8010262C)
PC_R4_OVL(st02, St02_idle_departing_actor_3, 0x801026E0)
PC_R4_OVL(st02, Stg_scene_step_ascending_actor, 0x801026E8)
PC_R4_OVL(st02, St02_scene_step_actor_bob, 0x801027A8)
PC_R4_OVL(st02, St02_scene_step_actor_by_mode_and_pose, 0x80102830)
PC_R4_OVL(st02, St02_scene_update_actor_a, 0x80102888)
PC_R4_OVL(st02, St02_init_actor_rotation_and_scale, 0x801028C8)
PC_R4_OVL(st02, St02_scene_reload_entry_on_key_change, 0x80102914)
PC_R4_OVL(st02, St02_defer_record_3C0_free_2970, 0x80102970)
PC_R4_OVL(st02, St02_init_object_anim_10_and_trigger_cursors, 0x80102D54)
PC_R4_OVL(st02, St02_scene_start_animation_10_clear_count, 0x80102DDC)
PC_R4_OVL(st02, St02_scene_move_y_count_frame_1B, 0x80102E1C)
PC_R4_OVL(st02, St02_scene_wait_animation_frame_07, 0x80102EA4)
PC_R4_OVL(st02, St02_scene_move_y_until_frame_11, 0x80102ED4)
PC_R4_OVL(st02, St02_idle_animation_10_4, 0x80102F14)
PC_R4_OVL(st02, Stg_scene_start_animation_15, 0x8010303C)
PC_R4_OVL(st02, St02_scene_start_animation_1A_clear_timer, 0x801031B8)
PC_R4_OVL(st02, St02_scene_wait_animation_frame_10, 0x801031F8)
PC_R4_OVL(st02, St02_scene_move_z_until_frame_18, 0x80103230)
PC_R4_OVL(st02, St02_idle_animation_1A_3, 0x80103274)
PC_R4_OVL(st02, St02_scene_update_actor_b, 0x80103320)
PC_R4_OVL(st02, St02_step_sequence_actor_ab, 0x80103360)
PC_R4_OVL(st02, Stg_start_sequence_c, 0x801033A4)
PC_R4_OVL(st02, Stg_start_sequence_d, 0x80103418)
PC_R4_OVL(st02, Stg_step_sequences_cd, 0x8010348C)
PC_R4_OVL(st02, Stg_step_sequence_triggers_cd, 0x801035F4)
PC_R4_OVL(st02, Stg_init_sequence_actor_cd, 0x80103704)
PC_R4_OVL(st02, St02_scene_start_animation_07_set_timer_5A, 0x801037D4)
PC_R4_OVL(st02, St02_scene_wait_animation_frame_1C, 0x80103818)
PC_R4_OVL(st02, St02_advance_linked_phase_on_timer, 0x80103850)
PC_R4_OVL(st02, St02_scene_start_animation_02_at_frame_00, 0x801038E0)
PC_R4_OVL(st02, St02_scene_start_animation_04_at_frame_22, 0x80103934)
PC_R4_OVL(st02, St02_idle_animation_02_04_2, 0x80103988)
PC_R4_OVL(st02, St02_scene_start_animation_03_at_frame_00, 0x801039CC)
PC_R4_OVL(st02, St02_scene_start_animation_01_at_frame_00, 0x80103A20)
PC_R4_OVL(st02, St02_idle_animation_03_01_2, 0x80103A74)
PC_R4_OVL(st02, Stg_start_animation_7_b, 0x80103B50)
PC_R4_OVL(st02, St02_scene_start_animation_09, 0x80103BE8)
PC_R4_OVL(st02, St02_scene_wait_animation_frame_12, 0x80103C28)
PC_R4_OVL(st02, St02_scene_move_z_until_frame_17, 0x80103C58)
PC_R4_OVL(st02, St02_idle_animation_09_3, 0x80103C98)
PC_R4_OVL(st02, St02_dispatch_animation_phase, 0x80103CDC)
PC_R4_OVL(st02, St02_step_sequence_actor_cd, 0x80103D18)
PC_R4_OVL(st02, Stg_sync_linked_roll_to_anim, 0x80103D8C)
PC_R4_OVL(st02, St02_init_flight_motion_object, 0x80103F08)
PC_R4_OVL(st02, Stg_step_flight_motion_sequence_1, 0x80103F5C)
PC_R4_OVL(st02, Stg_step_flight_motion_sequence_2, 0x80103FEC)
PC_R4_OVL(st02, Stg_step_flight_motion_sequence_3, 0x80104070)
PC_R4_OVL(st02, Stg_dispatch_flight_motion_phase, 0x801040D8)
PC_R4_OVL(st02, St02_scene_update_actor_c, 0x80104114)
PC_R4_OVL(st02, St02_step_flight_motion_object_subtype_0, 0x80104154)
PC_R4_OVL(st02, St02_defer_record_48_free_4244, 0x80104244)
PC_R4_OVL(st02, St02_dispatch_particle, 0x80104264)
PC_R4_OVL(st02, St02_step_tumbling_arc_fx, 0x80105AB8)
PC_R4_OVL(st02, St02_spawn_kind_0D_at_offset, 0x80105C28)
PC_R4_OVL(st02, func_8010068C, 0x8010068C)
PC_R4_OVL(st02, func_8010388C, 0x8010388C)
PC_R4_OVL(st02, func_801066DC, 0x801066DC)

// Stage overlay 0x03: the forest's walkers (slow, fast and fixed-point) that
// walk to a record or a point, turn, face the player and talk, reporting
// arrival through flag 1542; the field actor that bobs, walks waypoints or
// rises away; the eighth-scale floater and prop; the release rows of the
// stage's mode tables; and the mode dispatchers of three shared families.
#include "console/gte/geom.h"
#include "game/stages/st03/forest.h"

namespace st03 {
namespace {

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
void want(Ps1Address r, i32 clip) { wb(r, kAnimWanted, clip); }
bool clip_ended(Ps1Address r) { return (rb(r, kAnimEnded) & 0x80) != 0; }
// The mode byte picks the row and the record is the handler's argument; the text names the table
// for the call.
i32 mode_call(Ps1Address table, Ps1Address r, const char* what) { return stg::call({table, 1}, rb(r, kRecMode), r, what); }

// ---- walkers ----
struct WalkerKind {
  // One row per walker kind: the tables indexed by the mode and state bytes, the words stored at
  // +0x78 and +0x10 of the record, and a 16-byte block that receives the start position.
  Ps1Address modes, states, probe, anims, spawn_block;
  i32 scale;
  u8 first_state, first_state_subtype;  // the fast walker starts in 5 with a subtype
  // When set, a non-zero subtype is passed on as the model's variant; otherwise the model call
  // gets 0.
  bool model_subtype;
  bool restart_keeps_state;
};
constexpr WalkerKind kSlow{0x801170E0, 0x801170EC, 0x801170F8, 0, 0x8011CAB8, 538, 0, 0, true, false};
constexpr WalkerKind kFast{0x80117104, 0x80117110, 0x80117128, 0x80117134, 0x8011CAC8, 512, 0, 5, false, true};
constexpr WalkerKind kFixed{0x80117140, 0x8011714C, 0x8011715C, 0, 0x8011CAD8, 471, 3, 3, true, false};

i32 walker_run(Ps1Address r, const WalkerKind& k);

i32 walker_init(Ps1Address r, const WalkerKind& k) {
  // Bit value 2 is what walker_run tests before its func_8002C8CC call.
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  func_8002F9C4(r, k.model_subtype && rb(r, kRecSubtype) != 0 ? r + kRecSubtype : 0);
  ps1_w16(r + 0x348, 0);
  ps1_w16(r + 0x34C, 0);
  scale_words(r, k.scale);
  // The block belongs to the kind, not to the record, so it holds the start of the walker set up
  // last. The next line turns it into this record's own point at +0x354 at once.
  for (u32 i = 0; i < 16; i += 4) ps1_w32(k.spawn_block + i, ps1_r32(r + 0x1C + i));
  Position_add_rotated_offset(r + 0x354, k.spawn_block, h16(r + kRecYaw), 256, 0, 0);
  ps1_w32(r + 0xB0, 0x00800080);
  ps1_w16(r + 0x6E, 128);
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x54 + i, 0);
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x44 + i, 0);
  ps1_w32(r + 0x78, k.probe);
  ps1_w32(r + 0x10, k.anims);
  wb(r, kRecMode, 1);
  // The fast walker starts in state 0, or in 5 when it has a subtype. The fixed-point walker
  // starts in 3 either way and the slow one in 0.
  wb(r, kRecState, rb(r, kRecSubtype) != 0 ? k.first_state_subtype : k.first_state);
  wb(r, kRecStep, 0);
  wb(r, kRecSubStep, 0);
  func_800322A8(r, 0, 0);
  // The first frame runs in the same call, after mode, state and both step bytes are set, because
  // walker_run dispatches on them.
  return walker_run(r, k);
}

i32 walker_run(Ps1Address r, const WalkerKind& k) {
  keep_running_clip(r);
  ps1_w16(r + 0x15E, 0x4210);
  // Drawn before the state handler runs, so the value at +0x34A is fresh for it.
  ps1_w16(r + 0x34A, c_u16(psyq_rand()));
  stg::call({k.states, 1}, rb(r, kRecState), r, "walker state table");
  // Read after the state handler, so a restart raised by the handler takes effect in the same
  // frame. The request bit alone is cleared: a value of 5 becomes 4.
  const u16 flags = ps1_r16(r + 0x348);
  if (flags & 1) {
    ps1_w16(r + 0x348, c_u16(flags & ~1));
    // QUIRK: the fast walker's restart keeps its state; only step and sub-step go.
    if (!k.restart_keeps_state) wb(r, kRecState, 0);
    wb(r, kRecStep, 0);
    wb(r, kRecSubStep, 0);
  }
  // The states merely write the wanted clip; it is applied here, after them, so a change made this
  // frame is not delayed.
  wanted_clip_or_advance(r);
  if (ps1_r8(r) & 2) func_8002C8CC(r, 48, 512, 0);
  contact(r, 3);
  return 0;
}

// The walk target: position of the record whose id is spawn byte `at`. A
// record that is not live still gives the position its slot holds.
constexpr Ps1Address kWalkTarget = kGameLocalsAddr + 0xC0;
void target_of_record(Ps1Address r, u32 at) {
  const Ps1Address t = func_80036294(rb(r, at));
  // The target is a shared global, so callers copy it with keep_target straight away, before
  // another walker writes its own.
  for (u32 i = 0; i < 6; i += 2) ps1_w16(kWalkTarget + i, ps1_r16(t + 0x14 + i));
}
void target_point(i32 x, i32 y, i32 z) {
  ps1_w16(kWalkTarget, c_u16(x));
  ps1_w16(kWalkTarget + 2, c_u16(y));
  ps1_w16(kWalkTarget + 4, c_u16(z));
}
// The target is kept per record: +0x354's start point is the stage's, so the
// walk keeps its target at +0x35C.
constexpr u32 kTargetField = 0x35C;
void keep_target(Ps1Address r) {
  for (u32 i = 0; i < 6; i += 2) ps1_w16(r + kTargetField + i, ps1_r16(kWalkTarget + i));
}
void walking(Ps1Address r, i32 sound) {
  // The turn comes before the move, so the step is taken along the new heading.
  turn_toward(r, r + kTargetField, h16(r + kRecTurnRate));
  func_8002FEA4(r, h16(r + kRecSpeed), 0, 0);
  // The footstep follows the clip's event byte, not the distance walked.
  if (rb(r, kAnimEvent) == 1) sound_at(sound, r);
}
void stop_walking(Ps1Address r, u32 next) {
  wb(r, kRecStep, static_cast<i32>(next));
  want(r, 0);
  ps1_w16(r + kRecSpeed, 0);
  ps1_w16(r + kRecTurnRate, 0);
  // Arrival is reported through this flag, and speed and turn rate are already 0 when it goes up.
  func_8001DA8C(1542);
}
void start_walk(Ps1Address r, i32 speed) {
  want(r, 1);
  ps1_w16(r + kRecSpeed, c_u16(speed));
  ps1_w16(r + kRecTurnRate, 32);
}
// Listening: the talking clip while the talk flag is up.
void talk_states(Ps1Address r, u32 at) {
  // Uses a pair of steps. With at = 2, step 2 waits for the talk flag and asks for clip 8; step 3
  // returns to 2 when that clip has ended. If the flag is still up, the next call starts the clip
  // again.
  if (rb(r, kRecStep) == at) {
    if (talk_flag()) {
      wb(r, kRecStep, static_cast<i32>(at + 1));
      want(r, 8);
    }
  } else if (rb(r, kRecStep) == at + 1 && clip_ended(r)) {
    wb(r, kRecStep, static_cast<i32>(at));
    want(r, 0);
  }
}
i32 walk_to_near_object(Ps1Address r, i32 speed, i32 sound) {
  if (rb(r, kRecStep) == 0) {
    start_walk(r, speed);
    // The target is taken once, at the start of the walk. If that record moves afterwards, the
    // walker still goes to the old place.
    target_of_record(r, 0x0C);
    keep_target(r);
    wb(r, kRecStep, 1);
  }
  // A separate test, not an else, so the first call already takes a step. Step 2 has no branch
  // here, so the walker then stands still.
  if (rb(r, kRecStep) == 1) {
    walking(r, sound);
    if (arrived(r, r + kTargetField)) stop_walking(r, 2);
  }
  return 0;
}

}  // namespace

// The functions down to the dispatchers bind one WalkerKind to the shared routines, so a change in
// walker_init or walker_run reaches all three walkers.
i32 St03_init_slow_walk_actor(Ps1Address r) { return walker_init(r, kSlow); }
i32 St03_init_fast_walk_actor(Ps1Address r) { return walker_init(r, kFast); }
i32 St03_init_fixed_point_walk_actor(Ps1Address r) { return walker_init(r, kFixed); }
i32 St03_slow_walk_actor_frame_update(Ps1Address r) { return walker_run(r, kSlow); }
i32 St03_fast_walk_actor_frame_update(Ps1Address r) { return walker_run(r, kFast); }
i32 St03_fixed_point_walk_actor_frame_update(Ps1Address r) { return walker_run(r, kFixed); }
i32 St03_dispatch_slow_walk_actor(Ps1Address r) { return mode_call(kSlow.modes, r, "slow walker mode table"); }
i32 St03_dispatch_fast_walk_actor(Ps1Address r) { return mode_call(kFast.modes, r, "fast walker mode table"); }
i32 St03_dispatch_fixed_point_walk_actor(Ps1Address r) {
  return mode_call(kFixed.modes, r, "fixed-point walker mode table");
}

i32 St03_step_idle(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    want(r, 0);
    wb(r, kRecStep, 1);
  }
  return 0;
}

i32 Stg_face_near_obj_step(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    want(r, 0);
    ps1_w16(r + kRecTurnRate, 32);
    wb(r, kRecStep, 1);
  } else if (rb(r, kRecStep) == 1) {
    // Read again on each call in step 1, so the actor keeps facing a record that moves; the walks
    // take their target once.
    target_of_record(r, 0x0C);
    keep_target(r);
    turn_toward(r, r + kTargetField, h16(r + kRecTurnRate));
  }
  return 0;
}

i32 St03_step_face_player_and_wait_cue(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    want(r, 0);
    ps1_w16(r + kRecTurnRate, 32);
    wb(r, kRecStep, 1);
  }
  if (rb(r, kRecStep) == 1) {
    // A non-zero result means the turn is still going on. Once it has finished, the step moves on
    // for good, so the actor does not follow a player who walks around it afterwards.
    if (turn_toward(r, kPlayerPosAddr, h16(r + kRecTurnRate)) != 0) return 0;
    wb(r, kRecStep, 2);
    want(r, 0);
  }
  talk_states(r, 2);
  return 0;
}

i32 St03_step_slow_walk_to_near_object(Ps1Address r) { return walk_to_near_object(r, 44, 266); }
i32 St03_step_fast_walk_to_near_object(Ps1Address r) { return walk_to_near_object(r, 48, 269); }

i32 St03_walk_to_fixed_point_set_flag_606(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    want(r, 1);
    // The target is a constant point instead of a record's position, but it goes through the same
    // shared global and keep_target.
    target_point(-3003, -1, 1339);
    keep_target(r);
    ps1_w16(r + kRecSpeed, 60);
    ps1_w16(r + kRecTurnRate, 32);
    wb(r, kRecStep, 1);
  }
  if (rb(r, kRecStep) == 1) {
    walking(r, 268);
    if (arrived(r, r + kTargetField)) stop_walking(r, 2);
    // The return keeps arrival and listening apart: talk_states(2) first runs on the call after
    // step 2 is set.
    return 0;
  }
  talk_states(r, 2);
  return 0;
}

i32 Stg_turn_then_walk_to_actor(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      // Asks for the walking clip and a speed of 60, but step 1 does not call walking(), so the
      // actor turns on the spot with footsteps.
      start_walk(r, 60);
      target_of_record(r, 0x0C);
      keep_target(r);
      wb(r, kRecStep, 1);
      [[fallthrough]];
    case 1:
      if (rb(r, kAnimEvent) == 1) sound_at(268, r);
      if (turn_toward(r, r + kTargetField, h16(r + kRecTurnRate)) != 0) break;
      // Flag 1542 goes up twice in this sequence: here when the turn is done, and again in
      // stop_walking on arrival.
      func_8001DA8C(1542);
      wb(r, kRecStep, 2);
      break;
    case 2:
      wb(r, kRecStep, 3);
      // Record byte 0x0C named the one to turn toward; byte 0x0D names the one to walk to and
      // replaces the kept target.
      target_of_record(r, 0x0D);
      keep_target(r);
      [[fallthrough]];
    case 3:
      walking(r, 268);
      if (arrived(r, r + kTargetField)) stop_walking(r, 4);
      break;
    default:
      break;
  }
  return 0;
}

// ---- release rows ----
i32 St03_defer_record_3C0_free_C934(Ps1Address r) {
  // The release rows differ in the routine they hand the record to: this one for the 3C0 rows,
  // func_800318D8 for the 10C rows and func_80031988 for the 48 row. Within a group the bodies are
  // the same, so a new row must use its group's call.
  func_80031824(r);
  return 0;
}
i32 St03_defer_record_3C0_free_D3C4(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St03_defer_record_3C0_free_DC34(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St03_defer_record_3C0_free_EC34(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St03_defer_record_10C_free_0128(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St03_defer_record_10C_free_0768(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St03_defer_record_10C_free_1050(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St03_defer_record_10C_free_1F78(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St03_defer_record_10C_free_2220(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St03_defer_record_10C_free_2AF8(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St03_defer_record_48_free_FB18(Ps1Address r) {
  func_80031988(r);
  return 0;
}

// ---- the forest field actor (class 0x60) ----
namespace {
constexpr Ps1Address kFieldModes = 0x801171E4, kFieldStates = 0x801171F0;
// The accelerations are four signed bytes, one per bob phase. A waypoint row is 16 bytes: x, y, z
// and a speed as 16-bit values, then the squared arrival distance at +8 and the turn rate at +12.
constexpr Ps1Address kBobAccels = 0x80117200, kWaypointRows = 0x80117204;

// Rotation from the angles, scaled to an eighth.
void eighth_matrix(Ps1Address r, bool yxz) {
  auto& m = ps1_rec<GteMatrix>(r + 0x8C);
  const auto& angles = ps1_rec<GteVectorShort>(r + 0x54);
  // The two orders give different matrices when more than one angle is set. The floater uses YXZ,
  // the field actor the plain order.
  if (yxz)
    RotMatrixYXZ(&angles, &m);
  else
    RotMatrix(&angles, &m);
  // In the GTE's fixed point 4096 is 1.0, so 512 is one eighth.
  const GteVectorLong s{512, 512, 512, 0};
  ScaleMatrix(&m, &s);
}
i16 vy(Ps1Address r) { return h16(r + 0x46); }
void set_vy(Ps1Address r, i32 v) { ps1_w16(r + 0x46, c_u16(v)); }
i16 ay(Ps1Address r) { return h16(r + 0x4E); }
// y += speed x 4096 in 16.16, the i16 position rounded from it.
void rise(Ps1Address r) {
  // Multiplying by 4096 in 16.16 makes one unit of speed a sixteenth of a world unit per call: -63
  // moves y by -3.9375. The fraction stays in the word at +0x20.
  ps1_w32(r + 0x20, static_cast<u32>(c_add(static_cast<i32>(ps1_r32(r + 0x20)), c_mul(vy(r), 4096))));
  func_80030150(r + 0x1C, r + 0x14);
}
void accelerate(Ps1Address r) {
  // The speed changes before the move, so the new value already counts in this call.
  set_vy(r, c_add(vy(r), ay(r)));
  rise(r);
}
void next_bob_phase(Ps1Address r) {
  // Phases run 0 to 3 and wrap: after 3, 4 & 3 gives 0.
  const i32 phase = c_add(h16(r + 0xC2), 1) & 3;
  ps1_w16(r + 0xC2, c_u16(phase));
  ps1_w16(r + 0x4E, c_u16(c_s8(ps1_r8(kBobAccels + static_cast<u32>(phase)))));
  // One phase accelerates 32 times: once below, then on the 31 calls that count the timer from 30
  // to 0. The call that reaches -1 starts the next phase.
  ps1_w16(r + 0xC0, 31);
  accelerate(r);
}
}  // namespace

i32 St03_forest_actor_run(Ps1Address r) {
  keep_previous(r);
  ps1_w32(r + 0xB4, 0x808080);
  ps1_w16(r + 0xBE, c_u16(psyq_rand()));
  mode_call(kFieldModes, r, "forest field actor mode table");
  // Built after the mode handler, so the matrix shows the angles as that handler left them.
  eighth_matrix(r, false);
  if (ps1_r8(r) & 2) func_8002C8CC(r, 128, 512, 0);
  func_80051B68(r, 1, -1, 0x01000008);
  return 0;
}

i32 St03_forest_actor_init(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 6));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0xAC + i, ps1_r16(r + 0x14 + i));
  ps1_w16(r + 0x54, 0);
  ps1_w16(r + 0x58, 0);
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x44 + i, 0);
  // A zero variant byte, not none: only the kind's variant-0 model will do.
  ps1_w8(kLocalEffectModel, 0);
  func_8002F9C4(r, kLocalEffectModel);
  ps1_w16(r + 0x6E, 1024);
  ps1_w16(r + 0xBC, 0);
  ps1_w32(r + 0x78, 0);
  // Subtype 0 starts in state 0, subtypes 1 and 2 in state 1. Other values leave the mode and
  // state bytes as they were.
  const u8 sub = rb(r, kRecSubtype);
  if (sub == 0) {
    wb(r, kRecMode, 1);
    wb(r, kRecState, 0);
  } else if (sub == 1 || sub == 2) {
    wb(r, kRecMode, 1);
    wb(r, kRecState, 1);
  }
  ps1_w32(r + 0xB4, 0x808080);
  ps1_w16(r + 0xBE, 0);
  eighth_matrix(r, false);
  // The first update follows in the same call and dispatches on the state just chosen.
  return St03_forest_waypoint_actor_update(r);
}

i32 St03_forest_waypoint_actor_update(Ps1Address r) {
  stg::call({kFieldStates, 1}, rb(r, kRecState), r, "forest field actor state table");
  // The copy of the position at +0xAC is refreshed after the state handler, so it holds where the
  // actor ended this update.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0xAC + i, ps1_r16(r + 0x14 + i));
  if (ps1_r8(r + 0xBC) & 2)
    func_800341BC(r + 0x14, 48, 0, 0x8000, ps1_r8(r + 1), r + 0xBC, 0x0500000A, 0, 128);
  // The word is cleared on each update whether or not the call above was made, so its bits have to
  // be raised again to count next time.
  ps1_w16(r + 0xBC, 0);
  return 0;
}

i32 Stg_step_forest_actor_bounce(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      wb(r, kRecStep, 1);
      ps1_w16(r + 0x4E, 1);
      ps1_w16(r + 0xC2, 0);
      // The first move is written out by hand and equals rise() at speed -63. With an acceleration
      // of 1, step 1 then moves by -62, -61 and so on down to 0. The speeds add up to -2016, which
      // is 126 world units of y.
      ps1_w32(r + 0x20, static_cast<u32>(c_sub(static_cast<i32>(ps1_r32(r + 0x20)), 63 * 4096)));
      set_vy(r, -63);
      func_80030150(r + 0x1C, r + 0x14);
      break;
    case 1:
      if (vy(r) != 0) {
        accelerate(r);
        break;
      }
      wb(r, kRecStep, 2);
      // The phase was zeroed in step 0 and is advanced before use, so the bobbing begins with
      // phase 1.
      next_bob_phase(r);
      break;
    case 2:
      ps1_w16(r + 0xC0, c_u16(c_sub(h16(r + 0xC0), 1)));
      if (h16(r + 0xC0) >= 0)
        accelerate(r);
      else
        next_bob_phase(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 St03_idle_forest_waypoint_actor_1(Ps1Address) { return 0; }

i32 Stg_step_forest_script_waypoint(Ps1Address r) {
  // Byte 0x0C picks the row to walk to and byte 0x0D the row that gives the speed, so the two may
  // differ. Index 3 is 48 bytes into the table.
  const Ps1Address point = c_add(kWaypointRows, c_mul(16, rb(r, 0x0C)));
  if (rb(r, kRecStep) == 0) {
    const Ps1Address speed_row = c_add(kWaypointRows, c_mul(16, rb(r, 0x0D)));
    ps1_w16(r + kRecSpeed, ps1_r16(speed_row + 6));
    // The point is copied into the record at +0xCA once, while the turn rate and arrival distance
    // are read from the row on each call.
    for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0xCA + i, ps1_r16(point + i));
    wb(r, kRecStep, 1);
  }
  if (rb(r, kRecStep) != 1) return 0;
  turn_toward(r, r + 0xCA, static_cast<i32>(ps1_r32(point + 12)));
  func_8002FEA4(r, h16(r + kRecSpeed), 0, 0);
  const i32 dx = c_sub(h16(r + 0x14), h16(r + 0xCA)), dz = c_sub(h16(r + 0x18), h16(r + 0xCE));
  // Squared distances are compared, so no root is needed: an arrival distance of 100 is stored as
  // 10000. Height is left out, and the test is strict.
  if (c_add(c_mul(dx, dx), c_mul(dz, dz)) < static_cast<i32>(ps1_r32(point + 8)))
    wb(r, kRecStep, 2);
  return 0;
}

i32 St03_step_timed_actor_fall(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    wb(r, kRecStep, 1);
    // Speed and acceleration are both negative, so y falls faster and faster. The same call goes
    // on to the first move, at -20.
    set_vy(r, -16);
    ps1_w16(r + 0xC0, 130);
    ps1_w16(r + 0x4E, static_cast<u16>(-4));
    sound(342);
  }
  if (rb(r, kRecStep) != 1) return 0;
  accelerate(r);
  ps1_w16(r + 0xC0, c_u16(c_sub(h16(r + 0xC0), 1)));
  // The timer starts at 130 and must go below 0, so the actor accelerates 131 times and reaches
  // speed -540 before step 2 ends the movement.
  if (h16(r + 0xC0) < 0) wb(r, kRecStep, 2);
  return 0;
}

// ---- the eighth-scale floater (class 0x60) ----
namespace {
constexpr Ps1Address kFloaterModes = 0x80117414, kFloaterProbe = 0x80117424, kFloaterAnims = 0x80117430;
}  // namespace

i32 St03_eighth_scale_actor_run(Ps1Address r) {
  // Position and angles are copied before the mode handler runs, so +0x2C and +0x5C hold the
  // previous frame's values.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  ps1_w16(r + 0xBE, c_u16(psyq_rand()));
  mode_call(kFloaterModes, r, "floater mode table");
  eighth_matrix(r, true);
  // The live bit is tested after the mode handler, so a record that is released there is not
  // queued.
  if (ps1_r8(r) & 1) pc_hook_hit_queue(r, 1, -1);
  return 0;
}

i32 St03_eighth_scale_actor_init_then_step(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 6));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0xAC + i, ps1_r16(r + 0x14 + i));
  ps1_w16(r + 0x54, 0);
  ps1_w16(r + 0x58, 0);
  // Clears the eight bytes at +0x44 and the eight at +0x70.
  for (const u32 at : {0x44u, 0x70u})
    for (u32 i = 0; i < 8; ++i) ps1_w8(r + at + i, 0);
  ps1_w32(r + 0x64, 0);
  func_8002F9C4(r, 0);
  ps1_w16(r + 0xC0, 0);
  ps1_w16(r + 0xBC, 0);
  eighth_matrix(r, true);
  ps1_w16(r + 0x6E, 1024);
  ps1_w32(r + 0x78, kFloaterProbe);
  wb(r, kRecMode, 1);
  wb(r, kRecState, 0);
  ps1_w32(r + 0x10, kFloaterAnims);
  ps1_w32(r + 0xB4, 0x808080);
  // Runs the first step at once, after the mode, state and table words are in place.
  return Stg_floater_mode_step(r);
}

i32 St03_post_player_request_when_bound(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      wb(r, kRecStep, 1);
      ps1_w16(r + 0xC0, 0);
      for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x44 + i, 0);
      break;
    case 1:
      // The step waits until the player's selected word names this very record.
      if (ps1_r32(kPlayerRecordAddr + kPlayerSelected) != r) break;
      func_80063BC8(r + 0x14, 0, 0, c_s8(rb(r, 0x0C)));
      wb(r, kRecStep, 2);
      break;
    case 2:
      // Returns to step 1 once the request has been taken, so the same record can post again.
      // While it is pending, nothing more is posted.
      if (player_message_request().pending == 0) wb(r, kRecStep, 1);
      break;
    default:
      break;
  }
  return 0;
}

// ---- the eighth-scale prop (class 0xE0) ----
i32 St03_dispatch_eighth_scale_pool_object_state(Ps1Address r) {
  return mode_call(0x80117488, r, "eighth-scale prop mode table");
}

i32 St03_init_pool_object_eighth_scale(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 6));
  // The subtype's address is passed even when the byte is 0, which asks for variant 0 and not for
  // no variant, unlike walker_init.
  func_8002F9C4(r, r + kRecSubtype);
  auto& m = ps1_rec<GteMatrix>(r + 0x18);
  m = {};
  // Starts from the identity, with 4096 as 1.0, which the next two calls scale to an eighth and
  // turn. The matrix is built once here and not again by the idle handler.
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
  const GteVectorLong s{512, 512, 512, 0};
  ScaleMatrix(&m, &s);
  // The signed byte counts 128ths of a turn: 32 gives 1024, a quarter turn, and -64 gives -2048,
  // half a turn the other way.
  RotMatrixY(c_mul(c_s8(rb(r, 0x0C)), 32), &m);
  wb(r, kRecMode, 1);
  ps1_w32(r + 0x40, 0x808080);
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x48 + i, 0);
  return 0;
}

i32 St03_idle_eighth_scale_pool_object_1(Ps1Address) { return 0; }

// ---- the shared families' dispatchers ----
i32 St03_dispatch_particle(Ps1Address r) { return mode_call(0x801171D8, r, "particle mode table"); }
// Like the other dispatchers, this one differs from its neighbours in the table address and the
// name alone.
i32 St03_dispatch_five_tile_animation(Ps1Address r) { return mode_call(0x8011CA5C, r, "five-tile animation mode table"); }
i32 St03_dispatch_life_refill(Ps1Address r) { return mode_call(0x8011CA64, r, "life refill mode table"); }

}  // namespace st03

PC_R4_OVL(st03, St03_init_slow_walk_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_init_fast_walk_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_init_fixed_point_walk_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_slow_walk_actor_frame_update, PLACEHOLDER)
PC_R4_OVL(st03, St03_fast_walk_actor_frame_update, PLACEHOLDER)
PC_R4_OVL(st03, St03_fixed_point_walk_actor_frame_update, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_slow_walk_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_fast_walk_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_fixed_point_walk_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_step_idle, PLACEHOLDER)
PC_R4_OVL(st03, Stg_face_near_obj_step, PLACEHOLDER)
PC_R4_OVL(st03, St03_step_face_player_and_wait_cue, PLACEHOLDER)
PC_R4_OVL(st03, St03_step_slow_walk_to_near_object, PLACEHOLDER)
PC_R4_OVL(st03, St03_step_fast_walk_to_near_object, PLACEHOLDER)
PC_R4_OVL(st03, St03_walk_to_fixed_point_set_flag_606, PLACEHOLDER)
PC_R4_OVL(st03, Stg_turn_then_walk_to_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_3C0_free_C934, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_3C0_free_D3C4, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_3C0_free_DC34, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_3C0_free_EC34, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_10C_free_0128, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_10C_free_0768, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_10C_free_1050, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_10C_free_1F78, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_10C_free_2220, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_10C_free_2AF8, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_48_free_FB18, PLACEHOLDER)
PC_R4_OVL(st03, St03_forest_actor_run, PLACEHOLDER)
PC_R4_OVL(st03, St03_forest_actor_init, PLACEHOLDER)
PC_R4_OVL(st03, St03_forest_waypoint_actor_update, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_actor_bounce, PLACEHOLDER)
PC_R4_OVL(st03, St03_idle_forest_waypoint_actor_1, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_script_waypoint, PLACEHOLDER)
PC_R4_OVL(st03, St03_step_timed_actor_fall, PLACEHOLDER)
PC_R4_OVL(st03, St03_eighth_scale_actor_run, PLACEHOLDER)
PC_R4_OVL(st03, St03_eighth_scale_actor_init_then_step, PLACEHOLDER)
PC_R4_OVL(st03, St03_post_player_request_when_bound, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_eighth_scale_pool_object_state, PLACEHOLDER)
PC_R4_OVL(st03, St03_init_pool_object_eighth_scale, PLACEHOLDER)
PC_R4_OVL(st03, St03_idle_eighth_scale_pool_object_1, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_particle, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_five_tile_animation, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_life_refill, PLACEHOLDER)

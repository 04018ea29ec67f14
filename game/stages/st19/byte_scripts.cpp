// Stage overlay 0x19: the field actors driven by byte scripts: the mode
// routines, the command reader, the events that redirect a script (the player
// coming near or leaving, a hit) and the state routine of each command.
#include "game/stages/st19/byte_scripts.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/area_entry.h"
#include "game/stages/st19/st19.h"

namespace st19 {
namespace {

// The point a walk or chase turns toward (x, y, z).
constexpr Ps1Address kLocalScriptTarget = kGameLocalsAddr + 0xB40;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
// Sign-extends, so coordinates and speeds below zero come back negative; rb gives a byte as 0 to
// 255.
i32 h(Ps1Address r, u32 off) { return static_cast<i16>(ps1_r16(r + off)); }
void wh(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
void want(Ps1Address r, i32 clip) { wb(r, kActWantedClip, clip); }
bool clip_ended(Ps1Address r) { return (rb(r, 0xA7) & 0x80) != 0; }
// Mode 1 hands control back to the command reader on the next dispatch. The cursor is left alone,
// so the script goes on after the group it last read unless an event has moved the cursor.
void script_done(Ps1Address r) { wb(r, kRecMode, 1); }

// x in the low halfword, z in the high one.
u32 packed(i32 x, i32 z) { return static_cast<u32>(c_u16(x)) | (static_cast<u32>(c_u16(z)) << 16); }
u32 packed_at(Ps1Address p) { return packed(h(p, 0), h(p, 4)); }
constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
bool player_within(Ps1Address r, i32 half) {
  return St19_pos_in_xz_box(packed_at(kPlayerPos), packed_at(r + 0x14), half, half) != 0;
}

ProximityActorRow& row_of(Ps1Address r) {
  return ps1_rec<ProximityActorRow>(kProximityActorRows + 56 * static_cast<u32>(rb(r, kRecSubtype)));
}
Ps1Address row_addr(Ps1Address r) { return kProximityActorRows + 56 * static_cast<u32>(rb(r, kRecSubtype)); }
// Stores the address of one group of four script addresses inside the subtype's row. Nothing jumps
// now; the choice shows at the next random jump command.
void random_table(Ps1Address r, u32 which) { ps1_w32(r + kActRandomTable, row_addr(r) + which); }
constexpr u32 kIdleTable = 0x00, kNearTable = 0x10, kHitTable = 0x20;

// Measured from the home position saved at init, not from where the actor stands now.
bool in_home_box(Ps1Address r, Ps1Address p) {
  const ProximityActorRow& row = row_of(r);
  return St19_pos_in_xz_box(packed_at(p), packed_at(r + kActHome), row.home_x, row.home_z) != 0;
}

// Returns the step it added to the yaw at 0x56, so a zero tells the turn state that nothing is
// left to turn.
i32 turn_toward(Ps1Address r, Ps1Address point, i32 limit) {
  const i32 d = func_80031BEC(r + 0x14, point, h(r, 0x56), limit);
  wh(r, 0x56, c_angle(c_add(h(r, 0x56), d)));
  return d;
}
// The walk's turn: quick while clip 2 plays.
i32 walk_turn_limit(Ps1Address r) { return rb(r, kActRunningClip) == 2 ? 200 : 32; }

// The ground height into the i16 y, then the 16.16 position from the i16 one.
void on_ground(Ps1Address r) {
  // The position is kept twice, as i16 and as 16.16, and both must agree. A y of -3 becomes
  // 0xFFFD0000; any fraction is dropped.
  wh(r, 0x16, func_80048E6C(r));
  for (u32 i = 0; i < 3; ++i) ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(h(r, 0x14 + 2 * i), 16)));
}
void fx_from_i16(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(h(r, 0x14 + 2 * i), 16)));
}
void set_y(Ps1Address r, i32 y) {
  wh(r, 0x16, y);
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
}

void sound_rows_from(Ps1Address r, u32 s) {
  // s counts rows of 4 bytes. The delay of 1 makes the first row play on the next sound step,
  // which counts down before it tests.
  ps1_w32(r + kActSoundCursor, kActorSoundRows + 4 * s);
  wh(r, kActSoundDelay, 1);
}

bool timer_out(Ps1Address r) {
  // Counts down first and tests afterwards: a timer of 1 runs out on this call, while a timer of 0
  // goes to -1 and does not run out here.
  wh(r, kActTimer, c_sub(h(r, kActTimer), 1));
  return h(r, kActTimer) == 0;
}

// One command at the cursor (its byte already read); false when a walk was
// skipped with the byte after it, so that the group goes on without a look.
bool run_command(Ps1Address r, u8 cmd, Ps1Address& at) {
  // Both readers advance the caller's cursor, so the order of the calls below is the byte order of
  // the operands and must not change.
  auto u = [&]() { return static_cast<i32>(ps1_r8(at++)); };
  auto s = [&]() { return static_cast<i32>(c_s8(ps1_r8(at++))); };
  // The command byte itself becomes the index into the state table. A value without a case below
  // still sets the state, but takes no operands.
  if (cmd < 0x80) {
    wb(r, kRecState, cmd);
    switch (cmd) {
      case kScriptStand:
        want(r, u());
        wh(r, kActTimer, c_mul(u(), 16));
        break;
      case kScriptSounds: {
        const i32 clip = u();
        // A clip 3 never replaces a clip already set.
        if (clip != 3 || rb(r, kActWantedClip) == 0) want(r, clip);
        sound_rows_from(r, static_cast<u32>(u()));
        // The sound state uses this timer as a count of ticks, and a zero marks its first tick.
        wh(r, kActTimer, 0);
        break;
      }
      case kScriptWalkHome:
      case kScriptWalkPlayer: {
        // With the player this close the walk is dropped. The 5 bytes are the four operands and
        // the group end byte after them, so the reader goes straight on to the next group in the
        // same frame.
        if (cmd == kScriptWalkHome && player_within(r, 100)) {
          at += 5;
          return false;
        }
        // Both walks share one state, because they differ just in the base of the target. The
        // target is fixed here, so a walk to the player heads for where the player was when the
        // command was read.
        wb(r, kRecState, kScriptWalkHome);
        want(r, u());
        wh(r, kActSpeed, c_mul(s(), 16));
        const Ps1Address base = cmd == kScriptWalkHome ? r + kActHome : kPlayerPos;
        const i32 dx = s(), dz = s();
        // Offsets are signed bytes in steps of 16 units: a dx of -5 puts the target 80 units below
        // the base x.
        wh(r, kActTargetX, c_add(h(base, 0), c_mul(dx, 16)));
        wh(r, kActTargetZ, c_add(h(base, 4), c_mul(dz, 16)));
        break;
      }
      case kScriptWalkTimed:
        want(r, u());
        wh(r, kActSpeed, c_mul(s(), 16));
        wh(r, kActTimer, c_mul(u(), 8));
        break;
      case kScriptJumpBack:
        // The jump and the leap keep their progress in this byte, so it has to be 0 before their
        // state routine first runs.
        wb(r, kRecStep, 0);
        func_8001A050(429, r + 0x14);
        func_8001A050(430, r + 0x14);
        break;
      case kScriptLeap:
        wb(r, kRecStep, 0);
        break;
      case kScriptTurn:
        want(r, u());
        wh(r, 0x64, u());
        break;
      case kScriptChase:
        wb(r, kRecStep, 0);
        want(r, u());
        wh(r, kActSpeed, c_mul(s(), 16));
        // The chase reuses the storage of the walk target: the radius lies on the target x and the
        // chase x on the target z. Each command writes its own values, and neither set outlives
        // the other command.
        wh(r, kActStopRadius, c_mul(u(), 8));
        // A fixed offset of 0 to 63 units on each axis, drawn once per chase command, so the actor
        // aims beside the player's exact position.
        wh(r, kActChaseX, psyq_rand() & 0x3F);
        wh(r, kActChaseZ, psyq_rand() & 0x3F);
        sound_rows_from(r, static_cast<u32>(u()));
        break;
      default:
        break;
    }
    return true;
  }
  switch (cmd) {
    case kScriptJump: {
      // The operand is not stepped over, so the distance counts from its own address: -1 leads
      // back to the jump command itself.
      const i32 d = static_cast<i32>(c_s8(ps1_r8(at)));
      at = static_cast<Ps1Address>(c_add(static_cast<i32>(at), d));
      break;
    }
    case kScriptRandomJump:
      // The table is the one last set by init, an event or the chase, so the same command can lead
      // to different scripts as the situation changes.
      at = ps1_r32(ps1_r32(r + kActRandomTable) + 4 * static_cast<u32>(psyq_rand() & 3));
      break;
    case kScriptNoContact:
    case kScriptNoContactB:
      // While this flag is set, update leaves out its func_80051B68 call. The sphere value changes
      // with it and reaches func_800341BC in the same update.
      wb(r, kActFlags, rb(r, kActFlags) | kActNoContact);
      ps1_w32(r + kActSphereValue, cmd == kScriptNoContact ? 0x4800001u : 0x5800001u);
      break;
    case kScriptContact:
      wb(r, kActFlags, rb(r, kActFlags) & ~kActNoContact);
      ps1_w32(r + kActSphereValue, 0x4800000u);
      break;
    case kScriptAboutTurn:
      wh(r, 0x56, c_angle(c_add(h(r, 0x56), 2048)));
      break;
    default:
      break;
  }
  return true;
}

// The chase and the sound state's rows: one frame less; at 0 a row plays.
void play_sound_row(Ps1Address r) {
  Ps1Address at = ps1_r32(r + kActSoundCursor);
  // The row plays before the cursor moves. The marker is looked for right after the step, so going
  // back costs no frame: a marker in row 3 with a delay of 3 leads to row 0.
  const ActorSoundScript row = ps1_rec<ActorSoundScript>(at);
  if (row.sound != 0) func_8001A050(row.sound, r + 0x14);
  wh(r, kActSoundDelay, row.delay);
  at += 4;
  const ActorSoundScript next = ps1_rec<ActorSoundScript>(at);
  if (next.sound == 0xFFFF) at -= 4 * static_cast<u32>(next.delay);
  ps1_w32(r + kActSoundCursor, at);
}

}  // namespace

i32 St19_pos_in_xz_box(u32 a, u32 b, i32 hx, i32 hz) {
  // Adding the half-width and comparing as unsigned tests both sides at once. With hx 100, a
  // difference of -100 gives 0 and 99 gives 199, both inside; 100 gives 200 and -101 wraps to
  // 65535, both outside. A half-width of 0 holds nothing.
  const i32 dx = c_add(c_sub(c_s16(static_cast<i32>(a)), c_s16(static_cast<i32>(b))), hx);
  const i32 dz = c_add(c_sub(c_s16(static_cast<i32>(a >> 16)), c_s16(static_cast<i32>(b >> 16))), hz);
  return static_cast<i32>(c_u16(dx)) < c_mul(2, hx) && static_cast<i32>(c_u16(dz)) < c_mul(2, hz) ? 1 : 0;
}
PC_R4_OVL(st19, St19_pos_in_xz_box, PLACEHOLDER)

i32 St19_dispatch_proximity_actor(Ps1Address r) {
  return stg::call({kProximityModes, 1}, rb(r, kRecMode), r, "script actor mode table");
}
PC_R4_OVL(st19, St19_dispatch_proximity_actor, PLACEHOLDER)

i32 St19_init_proximity_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  func_8002F9C4(r, 0);
  wb(r, kActFlags, 0);
  wb(r, kActReactions, 1);
  // Six bytes cover the timer and the 32-bit blocked word behind it.
  for (u32 i = kActTimer; i < kActTimer + 6; ++i) wb(r, i, 0);
  for (u32 i = 0; i < 3; ++i) wh(r, 0x158 + 2 * i, 0x200);
  wh(r, 0x15E, 0x4210);
  ps1_w32(r + kActSphereValue, 0x4800000u);
  for (u32 i = 0; i < 8; ++i) wb(r, kActHitWord + i, 0);
  ps1_w32(r + kActCursor, kScriptStartAddr);
  random_table(r, kIdleTable);
  // The flag turns on the obstacle test in update; without it the obstacle's box is ignored.
  if (ps1_r8(kGameKind17Present) != 0 && ps1_r8(kGameKind17Stage) == 0x19 && ps1_r8(kGameKind17Area) == 0x03)
    ps1_w8(kObstacleFlag, 1);
  // The spawn position becomes home: the centre of the home box and the base for walks home.
  for (u32 i = 0; i < 8; i += 2) wh(r, kActHome + i, h(r, 0x14 + i));
  wh(r, kActHomeYaw, h(r, 0x56));
  wh(r, kActSpeed, 0);
  wh(r, 0x48, 0);
  wh(r, 0x6E, 0);
  wh(r, 0x54, 0);
  wh(r, 0x58, 0);
  ps1_w32(r + 0xB0, 0);
  ps1_w32(r + 0x78, kProximityProbe);
  wb(r, kRecMode, 1);
  ps1_w32(r + 0x10, 0);
  wb(r, kRecState, 0);
  wb(r, kRecStep, 0);
  wb(r, kRecSubStep, 0);
  want(r, 0);
  func_800322A8(r, 0, 0);
  // The first frame runs update with state 0. The start script is not read until the next dispatch
  // finds mode 1.
  return St19_update_proximity_actor(r);
}
PC_R4_OVL(st19, St19_init_proximity_actor, PLACEHOLDER)

i32 St19_read_actor_script_commands(Ps1Address r) {
  Ps1Address at = ps1_r32(r + kActCursor);
  // MENDED: a group that never reaches a bit-6 byte (a jump loop) would spin
  // inside one frame for ever; a bound far above any real group stops it.
  for (u32 n = 0;; ++n) {
    if (n == kScriptCommandBound)
      ps1_fatal("script actor 0x%08X: no group end within %u commands (cursor 0x%08X)", r, kScriptCommandBound, at);
    const u8 cmd = ps1_r8(at++);
    // The end bit is looked for in the byte at the new cursor, so after a jump it is the byte at
    // the destination that counts. The commands themselves all have bit 6 clear and cannot be
    // taken for an end.
    const bool look = run_command(r, cmd, at);
    ps1_w32(r + kActCursor, at);
    if (look && (ps1_r8(at) & kScriptGroupEnd) != 0) {
      // Cursor and mode must be stored before update runs, since the state or an event inside it
      // may move the cursor or set the mode back to 1. Running update here lets the new command
      // act in the frame it was read.
      ps1_w32(r + kActCursor, at + 1);
      wb(r, kRecMode, c_add(rb(r, kRecMode), 1));
      return St19_update_proximity_actor(r);
    }
  }
}
PC_R4_OVL(st19, St19_read_actor_script_commands, PLACEHOLDER)

i32 St19_update_proximity_actor(Ps1Address r) {
  // Outside this box around the actor the whole update is skipped, so timers, sounds and movement
  // stand still and resume where they stopped.
  if (player_within(r, 8000) == false) return 0;
  // Position and angles are saved before the state moves the actor; the obstacle test later puts
  // single axes back from these copies.
  for (u32 i = 0; i < 8; i += 2) wh(r, 0x2C + i, h(r, 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) wh(r, 0x5C + i, h(r, 0x54 + i));
  wh(r, 0x15E, 0x4210);
  stg::call({kProximityStates, 1}, rb(r, kRecState), r, "script actor state table");
  // Events come after the state, so a hit or an approaching player overrides a cursor that the
  // state has just set.
  Stg_select_proximity_actor_cues(r);
  // Clips are switched here, after state and events, so several requests in one frame end in a
  // single change, and asking again for the running clip does not start it anew.
  if (rb(r, kActWantedClip) != rb(r, kActRunningClip))
    func_800322A8(r, rb(r, kActWantedClip), 0);
  else
    func_80032488(r);
  wb(r, kActRunningClip, rb(r, kActWantedClip));
  for (u32 i = 0; i < 8; i += 2) wh(r, kActSphereCentre + i, h(r, 0x180 + i));
  if (rb(r, kActReactions) != 0)
    func_800341BC(r + kActSphereCentre, 60, 0, 0x8000, rb(r, 1), r + kActHitWord, ps1_r32(r + kActSphereValue), 0,
                  0x80);
  if ((rb(r, kActFlags) & kActNoContact) == 0) func_80051B68(r, 3, -1, 0);
  // The events have already read the word, so a hit is answered once. A bit they find next time
  // was set after this line.
  ps1_w32(r + kActHitWord, 0);
  u32 blocked = func_8004B414(r);
  if (ps1_r8(kObstacleFlag) != 0) blocked |= static_cast<u32>(St19_restore_blocked_actor_axes(r));
  // The states read this word on the next update, so a walk reacts to an obstacle one frame after
  // meeting it.
  ps1_w32(r + kActBlocked, blocked);
  if (rb(r, 0) & 2) func_8002C8CC(r, 48, 512, 0);
  return 0;
}
PC_R4_OVL(st19, St19_update_proximity_actor, PLACEHOLDER)

i32 St19_release_proximity_actor(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st19, St19_release_proximity_actor, PLACEHOLDER)

i32 Stg_select_proximity_actor_cues(Ps1Address r) {
  // Tested first, so a hit breaks off even a jump or leap. The hit table is chosen only at a
  // reaction count of 1 or 0; with more left the current table stays.
  if (rb(r, kActHitWord + 3) & 0x08) {
    ps1_w32(r + kActCursor, kScriptHitAddr);
    if (rb(r, kActReactions) <= 1) random_table(r, kHitTable);
    script_done(r);
    return 0;
  }
  const u8 state = rb(r, kRecState);
  // The player coming near or leaving is not looked at in mid-jump, so the near flag keeps its
  // value until the move is over.
  if (state == kScriptJumpBack || state == kScriptLeap) return 0;
  if (rb(r, kActFlags) & kActNear) {
    // The flag is set inside the near box but cleared only outside the home box, so a player at
    // the near edge does not trigger the event again and again. Leaving swaps the table and lets
    // the running script go on.
    if (!in_home_box(r, kPlayerPos)) {
      wb(r, kActFlags, rb(r, kActFlags) & ~kActNear);
      random_table(r, kIdleTable);
    }
    return 0;
  }
  const ProximityActorRow& row = row_of(r);
  const u8 action = ps1_r8(kPlayerRecordAddr + 0x09);
  // A near player goes unnoticed while the actor asks for clip 0 and the player's byte at 0x09 is
  // 0, 1, 4, 5 or 6.
  const bool provoked = rb(r, kActWantedClip) != 0 || action == 2 || action == 3 || action > 6;
  if (in_home_box(r, kPlayerPos) &&
      St19_pos_in_xz_box(packed_at(kPlayerPos), packed_at(r + 0x14), row.near_x, row.near_z) != 0 && provoked) {
    // The flag is set even with no reactions left; the script is then not redirected.
    wb(r, kActFlags, rb(r, kActFlags) | kActNear);
    if (rb(r, kActReactions) != 0) {
      random_table(r, kNearTable);
      ps1_w32(r + kActCursor, kScriptPlayerNearAddr);
      script_done(r);
    }
  }
  return 0;
}
PC_R4_OVL(st19, Stg_select_proximity_actor_cues, PLACEHOLDER)

i32 St19_step_sound_script(Ps1Address r) {
  wh(r, kActSoundDelay, c_sub(h(r, kActSoundDelay), 1));
  if (h(r, kActSoundDelay) == 0) play_sound_row(r);
  return 0;
}
PC_R4_OVL(st19, St19_step_sound_script, PLACEHOLDER)

i32 St19_restore_blocked_actor_axes(Ps1Address r) {
  const i32 cx = h(kObstacleCentreX, 0), cz = h(kObstacleCentreZ, 0);
  const u32 centre = packed(cx, cz);
  const i32 prev_x = h(r, 0x2C), prev_z = h(r, 0x30);
  i32 result = 0;
  // Each axis is tried alone against the old value of the other, so an actor meeting one side
  // loses that part of its move and slides along with the rest. Both forms of the coordinate go
  // back together.
  if (St19_pos_in_xz_box(packed(h(r, 0x14), prev_z), centre, 170, 250) != 0) {
    wh(r, 0x14, prev_x);
    ps1_w32(r + 0x1C, ps1_r32(r + 0x34));
    result |= 1;
  }
  if (St19_pos_in_xz_box(packed(prev_x, h(r, 0x18)), centre, 170, 250) != 0) {
    wh(r, 0x18, prev_z);
    ps1_w32(r + 0x24, ps1_r32(r + 0x3C));
    result |= 2;
  }
  return result;
}
PC_R4_OVL(st19, St19_restore_blocked_actor_axes, PLACEHOLDER)

i32 St19_count_down_f35E_then_step_1(Ps1Address r) {
  if (timer_out(r)) script_done(r);
  return 0;
}
PC_R4_OVL(st19, St19_count_down_f35E_then_step_1, PLACEHOLDER)

i32 St19_step_sound_script_after_first_tick(Ps1Address r) {
  const i32 before = h(r, kActTimer);
  wh(r, kActTimer, c_add(before, 1));
  // The first tick plays nothing, so the first row sounds on the second. The clip, not the sound
  // rows, decides when the state ends.
  if (before != 0) St19_step_sound_script(r);
  if (clip_ended(r)) script_done(r);
  return 0;
}
PC_R4_OVL(st19, St19_step_sound_script_after_first_tick, PLACEHOLDER)

i32 St19_steer_actor_toward_waypoint(Ps1Address r) {
  wh(kLocalScriptTarget, 0, h(r, kActTargetX));
  // The target takes the actor's own height, which leaves the turn to depend on x and z.
  wh(kLocalScriptTarget, 2, h(r, 0x16));
  wh(kLocalScriptTarget, 4, h(r, kActTargetZ));
  turn_toward(r, kLocalScriptTarget, walk_turn_limit(r));
  on_ground(r);
  func_8002FEA4(r, h(r, kActSpeed), 0, 0);
  const bool there = St19_pos_in_xz_box(packed_at(r + 0x14), packed(h(r, kActTargetX), h(r, kActTargetZ)), 40, 40);
  // The blocked word comes from the previous update, so a walk that starts right after a blocked
  // frame ends after one step.
  if (there || ps1_r32(r + kActBlocked) != 0 || player_within(r, 100)) script_done(r);
  return 0;
}
PC_R4_OVL(st19, St19_steer_actor_toward_waypoint, PLACEHOLDER)

i32 St19_step_actor_ground_countdown(Ps1Address r) {
  on_ground(r);
  func_8002FEA4(r, h(r, kActSpeed), 0, 0);
  // Counted down on each call, whether or not the walk is stopped for another reason. The yaw is
  // not touched, so the path stays straight.
  const bool out = timer_out(r);
  if (out || ps1_r32(r + kActBlocked) != 0 || player_within(r, 100)) script_done(r);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_ground_countdown, PLACEHOLDER)

i32 St19_step_actor_retreat_jump(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      // Faces the player first; the negative speeds in the later steps then carry the actor
      // backwards, away from the player. Up is negative y, so -540 rises and 90 per frame pulls
      // down.
      turn_toward(r, kPlayerPos, 2048);
      wh(r, 0x46, -540);
      wh(r, 0x48, 90);
      want(r, 5);
      // Each jump back uses up one reaction. At 0 update no longer passes the hit sphere on, and a
      // near player no longer redirects the script.
      if (rb(r, kActReactions) != 0) wb(r, kActReactions, rb(r, kActReactions) - 1);
      wb(r, kRecStep, 1);
      break;
    case 1:
      // Lifts the actor one unit in both forms, so that an actor standing at ground height does
      // not meet the landing test of the next step at once.
      wh(r, 0x16, c_sub(h(r, 0x16), 1));
      ps1_w32(r + 0x20, static_cast<u32>(c_sub(static_cast<i32>(ps1_r32(r + 0x20)), 0x10000)));
      wb(r, kRecStep, 2);
      break;
    case 2: {
      const i32 ground = func_80048E6C(r);
      if (h(r, 0x16) >= ground) {
        want(r, 6);
        wh(r, 0x46, 0);
        wh(r, 0x48, 0);
        wh(r, 0x16, ground);
        wh(r, kActTimer, 20);
        wb(r, kRecStep, 3);
      }
      // The vertical speed is -540 on the first move, -450 on the second and 0 on the seventh, and
      // points down from then on.
      func_8002FEA4(r, -160, h(r, 0x46), 0);
      if (h(r, 0x16) >= 0) wh(r, 0x16, -1);
      // Needed after the clamp above, which changes just the i16 height.
      fx_from_i16(r);
      wh(r, 0x46, c_add(h(r, 0x46), h(r, 0x48)));
      break;
    }
    case 3:
      on_ground(r);
      func_8002FEA4(r, -32, 0, 0);
      if (clip_ended(r)) script_done(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_retreat_jump, PLACEHOLDER)

i32 St19_step_timed_actor_leap(Ps1Address r) {
  // The step counts frames here: it goes up on each call, and frames without a case keep the last
  // speeds. The vertical speeds cancel out: 288 + 4 x 64 + 192 = 736 up in frames 7 to 12, and 2 x
  // 368 = 736 down in frames 13 and 14.
  switch (rb(r, kRecStep)) {
    case 0:
      want(r, 9);
      wh(r, kActSpeed, 480);
      wh(r, 0x46, 0);
      on_ground(r);
      break;
    case 7:
      want(r, 10);
      wh(r, 0x46, -288);
      break;
    case 8:
      wh(r, 0x46, -64);
      break;
    case 12:
      wh(r, 0x46, -192);
      break;
    case 13:
      wh(r, 0x46, 368);
      break;
    case 15:
      wh(r, kActSpeed, 176);
      wh(r, 0x46, 0);
      set_y(r, -1);
      want(r, 11);
      break;
    case 26:
      // The move and the count below still run on this last frame; the next leap command sets the
      // step back to 0.
      script_done(r);
      on_ground(r);
      break;
    default:
      break;
  }
  func_8002FEA4(r, h(r, kActSpeed), h(r, 0x46), 0);
  wb(r, kRecStep, c_add(rb(r, kRecStep), 1));
  return 0;
}
PC_R4_OVL(st19, St19_step_timed_actor_leap, PLACEHOLDER)

i32 St19_turn_to_player_then_state_1(Ps1Address r) {
  // Ends on the first frame that needs no turn, so the last turning frame is followed by one more.
  if (turn_toward(r, kPlayerPos, h(r, 0x64)) == 0) script_done(r);
  return 0;
}
PC_R4_OVL(st19, St19_turn_to_player_then_state_1, PLACEHOLDER)

i32 St19_chase_offset_player_position(Ps1Address r) {
  // The actor's own position counts, not the player's. Once outside, it gives up the chase without
  // moving in this frame, and the script at the new cursor takes over on the next dispatch.
  if (!in_home_box(r, r + 0x14)) {
    ps1_w32(r + kActCursor, kScriptBackHomeAddr);
    random_table(r, kIdleTable);
    script_done(r);
    return 0;
  }
  // Worked out anew each frame, so unlike a walk the chase follows a moving player. It does not
  // test the blocked word either.
  const i32 tx = c_add(h(kPlayerPos, 0), h(r, kActChaseX)), tz = c_add(h(kPlayerPos, 4), h(r, kActChaseZ));
  wh(kLocalScriptTarget, 0, tx);
  wh(kLocalScriptTarget, 2, h(kPlayerPos, 2));
  wh(kLocalScriptTarget, 4, tz);
  turn_toward(r, kLocalScriptTarget, walk_turn_limit(r));
  on_ground(r);
  func_8002FEA4(r, h(r, kActSpeed), 0, 0);
  St19_step_sound_script(r);
  const i32 dx = c_sub(h(r, 0x14), tx), dz = c_sub(h(r, 0x18), tz), stop = h(r, kActStopRadius);
  // A circle, compared in squares to avoid a root. A radius operand of 25 gives 200: at dx 120 and
  // dz 160 the sum is 40000, which is not below 40000, so the chase goes on.
  if (c_add(c_mul(dx, dx), c_mul(dz, dz)) < c_mul(stop, stop)) script_done(r);
  return 0;
}
PC_R4_OVL(st19, St19_chase_offset_player_position, PLACEHOLDER)

}  // namespace st19

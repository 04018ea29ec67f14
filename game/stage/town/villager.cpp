/*
 * Drives villager actors held as records at PS1 addresses, with all control going through routine
 * tables. The mode picks the frame routine; set-up notes the home position in the work area and
 * runs straight into the first step. A step takes up a selection by the player, runs the routine
 * of the current state, then settles height, animation and drawing. A villager's own state comes
 * from a spawn byte; states 0 to 3 advance through the record's step. Talk states advance through
 * face_step in the work area, so the interrupted step survives until resume returns to it.
 */
#include "game/stage/town/villager.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace stg {

namespace {

constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
// TextStatusWord bit 21, set for one frame when a pause command of the text ends.
constexpr Ps1Address kTextGestureByte = kTextStatusWord + 2;
constexpr u8 kTextGestureBit = 0x20;
constexpr u32 kTargetHeading = 0x64;
// Offsets reached by raw address. The top bit of the control byte is read as the end of the clip,
// and the byte at kClipAtStart keeps the clip number from the start of the frame so that a change
// can be noticed later.
constexpr u32 kClipControl = 0xA7, kClip = 0xAC, kClipAtStart = 0xAD;
constexpr u16 kColour = 0x4210;
constexpr u8 kDrawn = 0x02;
constexpr i32 kRunClip = 2;
constexpr u32 kFormVariant = 1;

// Spawn byte +0x0D.
constexpr u8 kOwnStateMask = 0x07, kRun = 0x08, kWideBox = 0x10, kPickRowMask = 0x30, kNoGroundSnap = 0x20,
             kNoFacePlayer = 0x40, kNoTurnBack = 0x80;

// Indexes into the state table. The own-state mask holds 0 to 7, so state 8 is entered through a
// selection and cannot be named by the spawn byte.
enum : u8 { kTalk = 4, kShortTalk = 5, kFrontTalk = 6, kCameraTalk = 7, kGestureTalk = 8 };
enum : u8 { kKindCameraTalker = 17, kKindSideways = 42, kKindFrontTalker = 52, kKindGesturer = 73 };

ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
const VillagerTables& tables(const Villager& v) { return ps1_rec<VillagerTables>(v.tables); }
Table table_at(const Villager& v, std::size_t offset) { return {v.tables + static_cast<u32>(offset), kFormVariant}; }

u8 own_state(Ps1Address r) { return act(r).spawn[1] & kOwnStateMask; }
u8 clip(Ps1Address r) { return ps1_r8(r + kClip); }
void set_clip(Ps1Address r, i32 c) { ps1_w8(r + kClip, c_u8(c)); }
bool clip_ended(Ps1Address r) { return (ps1_r8(r + kClipControl) & 0x80) != 0; }
i16 target(Ps1Address r) { return ps1_load<i16>(r + kTargetHeading); }
void set_target(Ps1Address r, i32 t) { ps1_store<i16>(r + kTargetHeading, c_s16(t)); }
i16 yaw(Ps1Address r) { return act(r).angle[1]; }
void set_yaw(Ps1Address r, i32 y) { act(r).angle[1] = c_s16(y); }
void set_step(Ps1Address r, i32 s) { act(r).step = c_u8(s); }
i16& word(Ps1Address r, u32 n) { return npc_work(r).words[n]; }
// 2048 is half of the 4096-unit circle used for headings.
i32 about_turn(i32 heading) { return c_angle(c_add(heading, 2048)); }

// One random entry of a 16-byte table: each read draws its own number.
u8 pick(const u8* table) { return table[psyq_rand() & 15]; }
// The step timer lowered by one; true when it reaches 0 (an entry of 0 runs
// through the whole 16-bit range first).
bool count_down(Ps1Address r) {
  NpcWorkArea& n = npc_work(r);
  // Lowered before the test, so a timer of 20 gives true on the twentieth call and a timer of 1 on
  // the very next one.
  n.timer = c_s16(n.timer - 1);
  return n.timer == 0;
}
void set_timer(Ps1Address r, i32 t) { npc_work(r).timer = c_s16(t); }
// One turn step toward `heading` at most `rate`; the step (0 once on it).
i32 turn_toward(Ps1Address r, i32 heading, i32 rate) {
  // The step just applied is returned, not the angle still left. A caller waiting for 0 therefore
  // spends one more call after the last real step.
  const i32 d = func_80031D5C(heading, yaw(r), rate);
  set_yaw(r, c_angle(c_add(yaw(r), d)));
  return d;
}
void turn_to_player(Ps1Address r, i32 rate) {
  set_yaw(r, c_angle(c_add(yaw(r), func_80031BEC(r + 0x14, kPlayerPos, yaw(r), rate))));
}
void move_forward(Ps1Address r) { func_8002FEA4(r, act(r).vel[0], 0, 0); }
// Nothing but the player blocks a villager here: the test box reaches 100 units to each side of a
// point 64 units ahead.
bool blocked(Ps1Address r) { return Stg_player_in_front_box(r, 64, 100) != 0; }
i32 standing(Ps1Address r) { return Stg_near_stand_anim(act(r).kind); }
i32 walking(Ps1Address r) { return Stg_near_walk_anim(act(r).kind); }
i32 walk_speed(Ps1Address r, const Villager& v) { return Stg_near_move_speed(r, 1, v); }
// Both forms of the position put on home.
void put_home(Ps1Address r) {
  ActorRecord& a = act(r);
  const NpcWorkArea& n = npc_work(r);
  // The whole-unit and fixed-point positions are written together so they agree. Shifting home up
  // by 16 also drops any fraction gathered while walking.
  std::memcpy(a.pos, n.home, 6);
  a.unk_1a = n.home[3];
  for (u32 i = 0; i < 3; ++i) a.pos_fx[i] = c_sll(n.home[i], 16);
}

// The talk's turn rate: an eighth of the whole angle to the player.
i32 face_rate(Ps1Address r) { return std::abs(func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 2048)) >> 3; }
void post_message(Ps1Address r, i32 options, i32 message) { func_80063BC8(r + 0x14, options, 0, message); }
bool message_pending() { return player_message_request().pending != 0; }
// The turn back to the heading at the selection.
i32 turn_back_step(Ps1Address r) {
  const NpcWorkArea& n = npc_work(r);
  return func_80031D5C(n.select_yaw, yaw(r), n.face_rate);
}
void talk_over(Ps1Address r) { npc_work(r).flags &= c_u16(~kNpcTalking); }
// Back to the villager's own state at the step where the talk took it.
void resume(Ps1Address r) {
  NpcWorkArea& n = npc_work(r);
  // The villager can be picked again from here on. The talk routines never write the record's
  // step, so restoring the state and the clip is enough to carry on inside the interrupted step.
  n.flags |= kNpcSelectable;
  set_clip(r, n.select_clip);
  act(r).state = own_state(r);
  // MENDED: a talk by selection ends at face step 3, 4 or 5, past the three
  // steps of state 5's table; a villager whose own state is 5 would run the
  // next table's routines (state 6's begin posts its message again every
  // frame). It goes on at state 5's own end step instead.
  if (act(r).state == kShortTalk && n.face_step > 2) n.face_step = 2;
}
// The start of every talk state: the heading and clip to come back to.
void note_selection(Ps1Address r) {
  // This has to run before the talk sets its own clip or turns the villager, otherwise the talk's
  // values would be the ones restored.
  NpcWorkArea& n = npc_work(r);
  n.select_yaw = yaw(r);
  n.select_clip = clip(r);
}
// What the state-4 track does each frame, with the step the talk's end goes to.
void face_track(Ps1Address r, u8 end_step) {
  NpcWorkArea& n = npc_work(r);
  // A villager flagged not to face the player also ignores the gesture cue, since the cue is read
  // inside this branch.
  if ((act(r).spawn[1] & kNoFacePlayer) == 0) {
    turn_to_player(r, n.face_rate);
    if ((ps1_r8(kTextGestureByte) & kTextGestureBit) != 0) {
      set_clip(r, Stg_near_action_anim(act(r).kind));
      n.face_step = 2;
    }
  }
  // Tested after the gesture cue on purpose: when both fall in one frame, the end of the message
  // overrides the gesture's step and clip.
  if (!message_pending()) {
    n.face_step = end_step;
    talk_over(r);
    set_clip(r, standing(r));
  }
}

}  // namespace

// ---- frame routine and modes

i32 Stg_near_actor_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, modes)), act(r).mode, r, "villager mode table");
}

// Set-up happens once: it sets mode 1, which later frames use, and ends by running the first step
// in the same frame. What must stay fixed for the villager's life, such as home and the size of
// the activity box, is taken here from the spawn data and position.
i32 Stg_near_actor_init(Ps1Address r, const Villager& v) {
  {
    ActorRecord& a = act(r);
    a.flags |= kDrawn;
  }
  func_8002F9C4(r, act(r).subtype != 0 ? r + 3 : 0);
  ActorRecord& a = act(r);
  // 512 is the ordinary size on each axis. 538 is about 5 percent larger and 471 about 8 percent
  // smaller, while kind 94 is scaled unevenly, to 87.5 percent on the first axis and 75 percent on
  // the third.
  i16 scale[3] = {512, 512, 512};
  switch (a.kind) {
    case 36: case 48: case 66: case 68: case 83: case 92: scale[0] = scale[1] = scale[2] = 538; break;
    case 38: scale[0] = scale[1] = scale[2] = 471; break;
    case 94: scale[0] = 448, scale[1] = 512, scale[2] = 384; break;
    default: break;
  }
  std::memcpy(a.scale, scale, sizeof scale);
  a.colour = kColour;
  NpcWorkArea& n = npc_work(r);
  n.flags = kNpcSelectable;
  n.timer = 0;
  n.box_half = (a.spawn[1] & kWideBox) ? 10000 : 5000;
  // Eight bytes take in the halfword after the three coordinates as well; put_home writes it back
  // to unk_1a.
  std::memcpy(n.home, a.pos, 8);
  n.home_yaw = a.angle[1];
  a.unk_10 = static_cast<i32>(v.tables + offsetof(VillagerTables, reach));
  ps1_store<i16>(r + 0x6E, 0);
  a.step = a.sub_step = 0;
  a.angle[0] = a.angle[2] = 0;
  a.vel[0] = a.vel[2] = 0;
  ps1_w32(r + 0xB0, 0);
  a.collision_vec = 0;
  a.mode = 1;
  a.state = own_state(r);
  func_800322A8(r, 0, 0);
  return Stg_near_actor_step(r, v);
}

i32 Stg_near_actor_step(Ps1Address r, const Villager& v) {
  // With the player outside the box the whole frame is skipped: timers, movement, selection and
  // drawing all stand still, and the villager continues later from exactly where it was.
  if (Stg_player_in_front_box(r, 0, npc_work(r).box_half) == 0) return 0;
  {
    ActorRecord& a = act(r);
    // The clip and the previous position and angle must be noted before the state routine runs,
    // because that routine changes them.
    ps1_w8(r + kClipAtStart, clip(r));
    std::memcpy(a.prev_pos, a.pos, 8);
    std::memcpy(a.prev_pos_fx, a.pos_fx, 16);
    std::memcpy(a.prev_angle, a.angle, 8);
    a.colour = kColour;
  }
  // Done ahead of the state call, so a villager picked in this frame already runs the first step
  // of its talk.
  if (npc_work(r).flags & kNpcSelectable) Stg_near_selected_mode_set(r, v);
  call(table_at(v, offsetof(VillagerTables, states)), act(r).state, r, "villager state table");
  // Runs after the movement so that the height belongs to the new place. Both forms of the
  // position get it, and any height set by the state routine is replaced.
  if ((act(r).spawn[1] & kNoGroundSnap) == 0) {
    const i32 y = func_80048E6C(r);
    act(r).pos[1] = c_s16(y);
    act(r).pos_fx[1] = c_sll(y, 16);
  }
  // The number is compared, not the act of setting it: a routine that sets the clip already in use
  // does not start it again. A different number is handed to func_800322A8.
  if (ps1_r8(r + kClipAtStart) == clip(r))
    func_80032488(r);
  else
    func_800322A8(r, clip(r), 0);
  if (act(r).flags & kDrawn) {
    // The tables begin with rows of three words, 12 bytes for each kind, so the row of kind 5
    // starts 60 bytes in.
    const Ps1Address row = c_add(v.tables, c_mul(12, act(r).kind));
    func_8002C8CC(r, static_cast<i32>(ps1_r32(row)), static_cast<i32>(ps1_r32(row + 4)),
                  static_cast<i32>(ps1_r32(row + 8)));
  }
  func_80051B68(r, (npc_work(r).flags & kNpcSelectable) ? 1 : 3, -1, 0);
  return 0;
}

i32 Stg_near_actor_release(Ps1Address r, const Villager&) {
  func_80031824(r);
  return 0;
}

// ---- small rules

i32 Stg_player_in_front_box(Ps1Address r, i32 ahead, i32 half) {
  // Only the centre of the box turns with the heading; its sides stay along the world axes, and
  // height plays no part. An ahead of 0 gives a box centred on the villager.
  Offset_rotate_y(kLocalVillagerAhead, yaw(r), c_mul(ahead, 16), 0, 0);
  const GteVectorLong& o = ps1_rec<GteVectorLong>(kLocalVillagerAhead);
  const ActorRecord& a = act(r);
  const PlayerRecord& p = player();
  const u32 h = c_u16(half);
  // QUIRK: 16-bit wrapping differences, half-open: centre - h < P <= centre + h.
  const i32 cx = c_add(a.pos[0], c_sra(o.vx, 16)), cz = c_add(a.pos[2], c_sra(o.vz, 16));
  // One unsigned comparison covers both sides. With centre 1000 and half 100, a player at 1100
  // gives 0 and is inside, 1101 wraps to 65535 and is outside, and 900 gives 200, which is just
  // outside.
  const u32 dx = c_u16(c_sub(c_add(static_cast<i32>(h), cx), p.pos[0]));
  const u32 dz = c_u16(c_sub(c_add(static_cast<i32>(h), cz), p.pos[2]));
  return (dx < 2 * h && dz < 2 * h) ? 1 : 0;
}

// Flag 1 reads the walking speed from a byte per kind, so it cannot exceed 255; any other flag
// gives the fixed running speed.
i32 Stg_near_move_speed(Ps1Address r, i32 flag, const Villager& v) {
  const u8 kind = act(r).kind;
  // Kinds past the row read on into the next table.
  if (flag == 1) return ps1_r8(v.tables + offsetof(VillagerTables, walk_speed) + kind);
  if (kind == kKindSideways) return 64;
  if (kind == 5) return 320;
  return 384;
}

i32 Stg_near_stand_anim(i32 kind) { return c_u8(kind) == kKindCameraTalker ? 1 : 0; }

i32 Stg_near_walk_anim(i32 kind) {
  switch (c_u8(kind)) {
    case 57: case 76: case 77: return 0;
    default: return 1;
  }
}

i32 Stg_near_action_anim(i32 kind) {
  switch (c_u8(kind)) {
    case kKindSideways: return 9;
    case 0: case 57: case 80: return 0;
    case kKindCameraTalker: return 1;
    // Draws a random number on each call, so two calls for the same villager may answer 8 and then
    // 9. Call it once per action and keep the clip.
    case 83: return 8 + (psyq_rand() & 1);
    default: return 8;
  }
}

// ---- state routines

i32 Stg_idle_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, idle_steps)), act(r).step, r, "villager state-0 step table");
}
i32 Stg_near_mode1_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, pace_steps)), act(r).step, r, "villager state-1 step table");
}
i32 Stg_near_mode2_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, loop_steps)), act(r).step, r, "villager state-2 step table");
}
i32 Stg_wander_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, wander_steps)), act(r).step, r, "villager state-3 step table");
}
i32 Stg_near_mode4_run(Ps1Address r, const Villager& v) {
  // Talks are indexed by face_step and not by the record's step, which still holds the place where
  // the villager's own state was interrupted.
  return call(table_at(v, offsetof(VillagerTables, talk_steps)), npc_work(r).face_step, r,
              "villager state-4 face-step table");
}
i32 Stg_near_mode5_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, short_talk_steps)), npc_work(r).face_step, r,
              "villager state-5 face-step table");
}
i32 Stg_near_mode6_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, front_talk_steps)), npc_work(r).face_step, r,
              "villager state-6 face-step table");
}
i32 Stg_near_mode7_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, camera_talk_steps)), npc_work(r).face_step, r,
              "villager state-7 face-step table");
}
i32 Stg_near_mode8_run(Ps1Address r, const Villager& v) {
  return call(table_at(v, offsetof(VillagerTables, gesture_talk_steps)), npc_work(r).face_step, r,
              "villager state-8 face-step table");
}

// ---- state 0, idle

i32 Stg_idle_wait_start(Ps1Address r, const Villager& v) {
  set_clip(r, standing(r));
  // The low two bits of the spawn byte choose one of four rows of waiting times, and the entry
  // within the row is random.
  set_timer(r, pick(tables(v).idle_times[act(r).spawn[2] & 3]));
  set_step(r, 1);
  return 0;
}

i32 Stg_idle_wait(Ps1Address r, const Villager&) {
  if (!count_down(r)) return 0;
  // The gesturer holds clip 8 for at least 120 frames and then closes with clip 9 in a step of its
  // own. Other kinds get a timer of 1, which runs out at the next call, so only the end of the
  // clip matters.
  if (act(r).kind == kKindGesturer) {
    set_timer(r, 120);
    set_clip(r, 8);
  } else {
    set_timer(r, 1);
    set_clip(r, Stg_near_action_anim(act(r).kind));
  }
  set_step(r, 2);
  return 0;
}

i32 Stg_idle_action_end(Ps1Address r, const Villager&) {
  // A timer already at 0 must not be counted again, or it would wrap to -1 and the wait for the
  // clip would become a very long one.
  if (npc_work(r).timer != 0) count_down(r);
  if (npc_work(r).timer != 0 || !clip_ended(r)) return 0;
  if (act(r).kind == kKindGesturer) {
    set_clip(r, 9);
    set_step(r, 3);
  } else {
    set_step(r, 0);
  }
  return 0;
}

i32 Stg_idle_anim_wait(Ps1Address r, const Villager&) {
  if (clip_ended(r)) set_step(r, 0);
  return 0;
}

// ---- state 1, walk out and back

namespace {
// The heading of the leg ahead: home's on the return leg, away from it outward.
i32 leg_heading(Ps1Address r) {
  const NpcWorkArea& n = npc_work(r);
  // Meant to be read before the leg is switched: on leg 0 it gives the way back, on leg 1 the way
  // out again.
  return n.words[kPaceLeg] == 1 ? n.home_yaw : about_turn(n.home_yaw);
}
}  // namespace

i32 Stg_near_mode1_begin(Ps1Address r, const Villager& v) {
  // The length counts walking frames, not distance: a spawn byte of 50 gives a leg of 400 moves,
  // and the largest byte gives 2040, which fits the halfword.
  const i32 len = c_mul(act(r).spawn[2], 8);
  word(r, kPaceLeg) = 0;
  word(r, kPaceLength) = c_s16(len);
  word(r, kPaceLeft) = c_s16(len);
  act(r).vel[0] = c_s16(walk_speed(r, v));
  act(r).vel[1] = act(r).vel[2] = 0;
  set_step(r, 1);
  return 0;
}

i32 Stg_near_mode1_pick(Ps1Address r, const Villager& v) {
  const VillagerTables& t = tables(v);
  // The two row bits are the same bits as kWideBox and kNoGroundSnap. Row 1 therefore comes with
  // the wide box, row 2 without ground snapping, and row 3 with both.
  const u8 e = pick(t.pace_picks[(act(r).spawn[1] & kPickRowMask) >> 4]);
  if (e == 0) {
    set_clip(r, walking(r));
    act(r).vel[0] = c_s16(walk_speed(r, v));
    set_timer(r, pick(t.pace_walk));
    set_step(r, 2);
  } else if (e == 1) {
    set_clip(r, standing(r));
    set_timer(r, pick(t.pace_stand));
    // No turning entry may be taken before the first move of a leg. Turning around would leave
    // length minus length, or 0, moves to walk, and the walk counts down before it tests for 0, so
    // it would run on through the 16-bit range.
    set_step(r, 3);
  } else if (word(r, kPaceLeft) == word(r, kPaceLength)) {
    set_timer(r, pick(t.pace_walk));  // at the leg's very start: only a new walk time
  } else {
    set_clip(r, walking(r));
    set_target(r, leg_heading(r));
    set_timer(r, pick(t.pace_turn));
    set_step(r, 2 + e);  // entries past 8 lie beyond the step table: the table's trap
  }
  return 0;
}

i32 Stg_near_mode1_walk(Ps1Address r, const Villager&) {
  move_forward(r);
  i16& left = word(r, kPaceLeft);
  left = c_s16(left - 1);
  if (left == 0) {
    const u8 ends = act(r).spawn[3];
    // The high half of the byte is the facing at the far end and the low half the one at home, in
    // sixteenths of a circle. A byte of 0x4C gives 4 * 256 = 1024 outward and 12 * 256 = 3072 at
    // home.
    set_target(r, (word(r, kPaceLeg) == 0 ? ends >> 4 : ends & 15) * 256);
    set_step(r, 5);
  } else if (count_down(r)) {
    set_step(r, 1);
  } else if (blocked(r)) {
    set_step(r, 9);
    set_timer(r, 60);
    set_clip(r, standing(r));
  }
  return 0;
}

i32 Stg_near_mode1_wait(Ps1Address r, const Villager&) {
  if (count_down(r)) set_step(r, 1);
  return 0;
}

i32 Stg_near_mode1_turn_around(Ps1Address r, const Villager&) {
  if (turn_toward(r, target(r), 64) != 0) return 0;
  word(r, kPaceLeg) = c_s16(1 - word(r, kPaceLeg));
  // What was walked becomes what is left. With a length of 400 and 370 still to go, 30 moves were
  // made, so 30 lead back.
  word(r, kPaceLeft) = c_s16(word(r, kPaceLength) - word(r, kPaceLeft));
  set_step(r, 1);
  return 0;
}

i32 Stg_near_mode1_leg_end_turn(Ps1Address r, const Villager&) {
  if (turn_toward(r, target(r), 64) != 0) return 0;
  set_clip(r, standing(r));
  set_timer(r, 20);
  set_step(r, 6);
  return 0;
}

i32 Stg_near_mode1_action_start(Ps1Address r, const Villager&) {
  // The villager stands for the 20 frames set at the end of the turn before the action clip
  // starts; the action then has 70 frames.
  if (!count_down(r)) return 0;
  set_clip(r, Stg_near_action_anim(act(r).kind));
  set_timer(r, 70);
  set_step(r, 7);
  return 0;
}

i32 Stg_near_mode1_action_wait(Ps1Address r, const Villager&) {
  const bool done = count_down(r);
  const bool gesturer = act(r).kind == kKindGesturer;
  // An action that ends before its time is followed by standing. The gesturer instead stays in its
  // clip until the timer is out and then plays clip 9 in a further step before it turns.
  if (clip_ended(r) && !gesturer) set_clip(r, standing(r));
  if (!done) return 0;
  if (gesturer) {
    set_clip(r, 9);
    set_step(r, 10);
  } else {
    set_clip(r, walking(r));
    set_step(r, 8);
  }
  // The heading is worked out here while the leg still names the one just finished; the turn that
  // follows switches it. The count is refilled for the new leg at the same time.
  set_target(r, leg_heading(r));
  word(r, kPaceLeft) = word(r, kPaceLength);
  return 0;
}

i32 Stg_near_mode1_turn_home(Ps1Address r, const Villager&) {
  if (turn_toward(r, target(r), 64) != 0) return 0;
  set_step(r, 1);
  if (word(r, kPaceLeg) == 1) {
    put_home(r);  // the end of the return leg leaves no drift
    set_yaw(r, npc_work(r).home_yaw);
  }
  // Switched last, since the test above needs to know which leg has just ended.
  word(r, kPaceLeg) = c_s16(1 - word(r, kPaceLeg));
  return 0;
}

i32 Stg_near_mode1_blocked_wait(Ps1Address r, const Villager&) {
  if (!count_down(r)) return 0;
  if (!blocked(r)) {
    set_step(r, 1);
  } else if (word(r, kPaceLeft) < word(r, kPaceLength) - 5) {
    // Reached with at least 6 moves behind the villager: of 400, at most 394 are left. The turn
    // then has a way back to walk; nearer the start the villager waits another 60 frames instead.
    set_clip(r, walking(r));
    set_target(r, about_turn(yaw(r)));
    set_step(r, 4);
  } else {
    set_timer(r, 60);
  }
  return 0;
}

i32 Stg_near_mode1_anim_wait(Ps1Address r, const Villager&) {
  if (!clip_ended(r)) return 0;
  set_clip(r, walking(r));
  set_step(r, 8);
  return 0;
}

// ---- state 2, the loop

i32 Stg_near_mode2_begin(Ps1Address r, const Villager&) {
  // The loop is two straight legs joined by half-turn arcs. kLoopUTurn is 1 while an arc is due or
  // under way, kLoopLeg tells the straight legs apart, and kLoopReversed is 1 while the loop is
  // walked the other way round.
  const i32 len = c_mul(act(r).spawn[2], 8);
  word(r, kLoopLeg) = word(r, kLoopUTurn) = word(r, kLoopReversed) = 0;
  word(r, kLoopLength) = c_s16(len);
  word(r, kLoopLeft) = c_s16(len);
  act(r).vel[1] = act(r).vel[2] = 0;
  set_step(r, 1);
  return 0;
}

i32 Stg_near_mode2_pick(Ps1Address r, const Villager& v) {
  const VillagerTables& t = tables(v);
  const u8 e = pick(t.loop_picks);
  if (e == 0) {
    if (act(r).spawn[1] & kRun) {
      act(r).vel[0] = c_s16(Stg_near_move_speed(r, 0, v));
      set_clip(r, kRunClip);
    } else {
      act(r).vel[0] = c_s16(walk_speed(r, v));
      set_clip(r, walking(r));
    }
    set_timer(r, pick(t.loop_walk));
    // A pause or an expired timer can interrupt an arc, so the choice to move has to lead back to
    // the arc while kLoopUTurn is set.
    set_step(r, word(r, kLoopUTurn) == 1 ? 3 : 2);
  } else if (e == 1) {
    set_clip(r, standing(r));
    set_timer(r, pick(t.loop_stand));
    set_step(r, 4);
  } else if (e == 2) {
    set_clip(r, walking(r));
    word(r, kLoopTurnTarget) = c_s16(about_turn(yaw(r)));
    set_timer(r, pick(t.loop_turn_rate));  // the turn-around's rate
    set_step(r, 5);
  } else {
    set_timer(r, pick(t.loop_walk));
  }
  return 0;
}

namespace {
void loop_blocked(Ps1Address r) {
  set_step(r, 6);
  set_timer(r, 60);
  set_clip(r, standing(r));
}
}  // namespace

i32 Stg_near_mode2_walk(Ps1Address r, const Villager&) {
  const NpcWorkArea& n = npc_work(r);
  // Leg 0 starts at home, so drift is removed there. Forward, position and heading are corrected
  // before the first move of the leg; reversed, before its last move and facing the other way.
  if (n.words[kLoopLeg] == 0) {
    if (n.words[kLoopReversed] == 0 && n.words[kLoopLeft] == n.words[kLoopLength]) {
      set_yaw(r, n.home_yaw);
      put_home(r);
    } else if (n.words[kLoopReversed] == 1 && n.words[kLoopLeft] == 1) {
      set_yaw(r, about_turn(n.home_yaw));
      put_home(r);
    }
  }
  move_forward(r);
  i16& left = word(r, kLoopLeft);
  left = c_s16(left - 1);
  if (left == 0) {
    // The leg is done: the arc that follows aims at the opposite heading, and the pick step will
    // choose it because kLoopUTurn is now 1.
    set_target(r, about_turn(yaw(r)));
    word(r, kLoopUTurn) = c_s16(1 - word(r, kLoopUTurn));
    set_step(r, 1);
  } else if (count_down(r)) {
    set_step(r, 1);
  } else if (blocked(r)) {
    loop_blocked(r);
  }
  return 0;
}

i32 Stg_turn_step(Ps1Address r, const Villager&) {
  // QUIRK: a negative limit never gives 0 (the clamp always answers the
  // limit), so such an arc turns on until its timer runs out.
  const i32 s = std::abs(func_80031D5C(target(r), yaw(r), c_s8(act(r).spawn[3])));
  // The sign comes from the walking direction alone. With a spawn byte of 32 the half turn takes
  // 2048 / 32 = 64 steps. After a turn-around in mid-arc the same target still holds, since going
  // back along the arc ends opposite to the old leg's heading.
  const i32 d = word(r, kLoopReversed) == 1 ? -s : s;
  // The end of the arc starts the other straight leg at full length. This frame still moves
  // forward below, with no turn; only the blocked case leaves before moving.
  if (d == 0) {
    set_step(r, 1);
    word(r, kLoopLeft) = word(r, kLoopLength);
    word(r, kLoopLeg) = c_s16(1 - word(r, kLoopLeg));
    word(r, kLoopUTurn) = c_s16(1 - word(r, kLoopUTurn));
  } else if (count_down(r)) {
    set_step(r, 1);
  } else if (blocked(r)) {
    loop_blocked(r);
    return 0;
  }
  set_yaw(r, c_angle(c_add(yaw(r), d)));
  move_forward(r);
  return 0;
}

i32 Stg_near_mode2_wait(Ps1Address r, const Villager&) {
  if (count_down(r)) set_step(r, 1);
  return 0;
}

i32 Stg_near_mode2_turn_around(Ps1Address r, const Villager&) {
  // The timer is not counted in this step; it holds the largest turn per frame, put there by
  // whoever chose the step.
  if (turn_toward(r, word(r, kLoopTurnTarget), npc_work(r).timer) != 0) return 0;
  // Turning around in mid-arc leads back to the leg just left. Switching here cancels the switch
  // made when the arc ends, so the leg comes out right.
  if (word(r, kLoopUTurn) == 1) word(r, kLoopLeg) = c_s16(1 - word(r, kLoopLeg));
  // The extra 1 keeps the count above 0 even at the very start of a leg: with a length of 400, 400
  // left becomes 1, and 370 left becomes 31.
  word(r, kLoopLeft) = c_s16(word(r, kLoopLength) + 1 - word(r, kLoopLeft));
  word(r, kLoopReversed) = c_s16(1 - word(r, kLoopReversed));
  set_step(r, 1);
  return 0;
}

i32 Stg_near_mode2_blocked_wait(Ps1Address r, const Villager&) {
  if (!count_down(r)) return 0;
  // The turn-around is allowed at any point of the leg here, as its count never comes out as 0 for
  // a started leg.
  if (blocked(r)) {
    set_clip(r, walking(r));
    set_timer(r, 100);  // the turn-around's rate
    word(r, kLoopTurnTarget) = c_s16(about_turn(yaw(r)));
    set_step(r, 5);
  } else {
    set_step(r, 1);
  }
  return 0;
}

// ---- state 3, wander

i32 Stg_wander_init(Ps1Address r, const Villager& v) {
  act(r).vel[0] = c_s16(walk_speed(r, v));
  act(r).vel[1] = act(r).vel[2] = 0;
  // Half the size of the area around home: a spawn byte of 20 lets the villager go 320 units to
  // either side.
  word(r, kWanderHalfX) = c_s16(c_mul(act(r).spawn[2], 16));
  word(r, kWanderHalfZ) = c_s16(c_mul(act(r).spawn[3], 16));
  set_step(r, 1);
  return 0;
}

i32 Stg_wander_pick(Ps1Address r, const Villager& v) {
  const VillagerTables& t = tables(v);
  const bool sideways = act(r).kind == kKindSideways;
  const u8 e = pick(sideways ? t.wander_picks_42 : t.wander_picks);
  if (e == 0) {
    // The run table is drawn from only when the spawn flag does not already ask for running, so
    // the flag also changes how many random numbers are used.
    const bool run = (act(r).spawn[1] & kRun) != 0 || pick(sideways ? t.wander_run_42 : t.wander_run) != 0;
    if (run) {
      set_clip(r, kRunClip);
      act(r).vel[0] = c_s16(Stg_near_move_speed(r, 0, v));
    } else {
      set_clip(r, walking(r));
      act(r).vel[0] = c_s16(walk_speed(r, v));
    }
    set_timer(r, pick(t.wander_times));
    set_step(r, 2);
  } else if (e == 1) {
    set_clip(r, standing(r));
    set_timer(r, pick(t.wander_times));
    set_step(r, 3);
  } else if (e == 2) {
    const ActorRecord& a = act(r);
    const NpcWorkArea& n = npc_work(r);
    const i32 hx = n.words[kWanderHalfX], hz = n.words[kWanderHalfZ];
    // Circling is allowed in the inner half of the area, because the circling step does not check
    // the edges. With a half size of 320 the offset from home must lie from -160 up to 159.
    const bool inner = c_u16(c_add(c_sub(a.pos[0], n.home[0]), hx / 2)) < c_u16(hx) &&
                       c_u16(c_add(c_sub(a.pos[2], n.home[2]), hz / 2)) < c_u16(hz);
    if (inner) {
      act(r).vel[0] = c_s16(walk_speed(r, v));
      set_clip(r, kRunClip);
      set_timer(r, pick(t.wander_times));
      set_step(r, 4);
    } else {
      set_timer(r, pick(t.wander_times));  // a new pick next frame
    }
  } else {
    set_target(r, psyq_rand() & 0xFFF);
    // Entry 3 turns to the random heading just stored, while entry 4 leads to the step that
    // replaces it with a turn away from the current one. Either way the villager picks again
    // afterwards.
    set_clip(r, walking(r));
    word(r, kWanderReturn) = 1;
    set_timer(r, pick(t.wander_times));
    set_step(r, 2 + e);  // entries past 4 lie beyond the step table: the table's trap
  }
  return 0;
}

i32 Stg_wander_walk(Ps1Address r, const Villager&) {
  // Tested before moving, so the villager does not step into the player. Kind 42 turns away; the
  // others go back to the pick step.
  if (blocked(r)) {
    if (act(r).kind == kKindSideways) {
      word(r, kWanderBlockedStep) = act(r).step;
      word(r, kWanderBlockedClip) = clip(r);
      set_step(r, 6);
    } else {
      set_step(r, 1);
    }
    return 0;
  }
  move_forward(r);
  ActorRecord& a = act(r);
  const NpcWorkArea& n = npc_work(r);
  const i32 hx = n.words[kWanderHalfX], hz = n.words[kWanderHalfZ];
  const auto edge = [&](i32 heading) {
    set_target(r, heading);
    // The extra 10 keeps the countdown at the end of this routine from reaching 0 and replacing
    // the turn with a new pick: a timer of 1 becomes 11 and leaves 10. The remaining time is used
    // when the walk resumes after the turn.
    set_timer(r, n.timer + 10);
    set_step(r, 5);
    word(r, kWanderReturn) = 2;
  };
  // The villager is put exactly on the edge, which no longer counts as past it, and its heading is
  // mirrored. A heading of 1000 becomes 3096 at an x edge and 1048 at a z edge.
  if (a.pos[0] > n.home[0] + hx) {
    a.pos[0] = c_s16(n.home[0] + hx);
    edge(4096 - a.angle[1]);
  } else if (a.pos[0] < n.home[0] - hx) {
    a.pos[0] = c_s16(n.home[0] - hx);
    edge(4096 - a.angle[1]);
  }
  // Past both edges the z edge's heading is the one kept.
  if (a.pos[2] > n.home[2] + hz) {
    a.pos[2] = c_s16(n.home[2] + hz);
    edge(c_angle(2048 - a.angle[1]));
  } else if (a.pos[2] < n.home[2] - hz) {
    a.pos[2] = c_s16(n.home[2] - hz);
    edge(c_angle(2048 - a.angle[1]));
  }
  // The fixed-point form is rebuilt from whole units on each frame that moves, so a clamp at an
  // edge holds in both forms and fractions do not add up.
  for (u32 i = 0; i < 3; ++i) a.pos_fx[i] = c_sll(a.pos[i], 16);
  if (count_down(r)) set_step(r, 1);
  return 0;
}

i32 Stg_wander_wait(Ps1Address r, const Villager&) {
  if (count_down(r)) set_step(r, 1);
  return 0;
}

i32 Stg_wander_circle(Ps1Address r, const Villager&) {
  if (blocked(r)) {
    word(r, kWanderBlockedStep) = act(r).step;
    word(r, kWanderBlockedClip) = clip(r);
    set_clip(r, standing(r));
    set_step(r, 6);
    return 0;
  }
  if (count_down(r)) set_step(r, 1);
  move_forward(r);
  // 128 units a frame close the circle in 4096 / 128 = 32 frames; how much of it is walked depends
  // on the timer.
  set_yaw(r, c_angle(c_add(yaw(r), 128)));
  return 0;
}

i32 Stg_wander_turn(Ps1Address r, const Villager&) {
  // kWanderReturn is set by whoever starts the turn: 1 leads to a new pick, 2 back to the walk
  // that met an edge.
  if (turn_toward(r, target(r), 64) == 0) set_step(r, word(r, kWanderReturn));
  return 0;
}

i32 Stg_wander_turn_away(Ps1Address r, const Villager&) {
  set_target(r, about_turn(yaw(r)));
  set_clip(r, walking(r));
  word(r, kWanderReturn) = 1;
  set_step(r, 5);
  return 0;
}

// ---- selection and talk

i32 Stg_near_selected_mode_set(Ps1Address r, const Villager&) {
  // The player's record names its target by address, so at most one villager takes up the
  // selection. Clearing kNpcSelectable below keeps the talk from being started again each frame
  // while the target stays set.
  if (player().reach_target != r) return 0;
  u8 s = kTalk;
  switch (act(r).kind) {
    case kKindFrontTalker: s = kFrontTalk; break;
    case kKindCameraTalker: s = kCameraTalk; break;
    case kKindGesturer: s = kGestureTalk; break;
    default: break;
  }
  act(r).state = s;
  NpcWorkArea& n = npc_work(r);
  n.face_step = 0;
  n.flags = c_u16((n.flags & ~kNpcSelectable) | kNpcTalking);
  return 0;
}

i32 Stg_near_face_skip_turn_back(Ps1Address r, const Villager&) {
  // Steps 4, 5 and 8 are those in which state 1 turns toward a stored target; they go on from any
  // heading, so turning back first would be wasted. The test looks at clip and step alone, not at
  // the state.
  const u8 c = npc_work(r).select_clip, s = act(r).step;
  return ((c == 1 && (s == 4 || s == 5 || s == 8)) || (c == 3 && (s == 4 || s == 5))) ? 1 : 0;
}

i32 Stg_near_mode4_face_begin(Ps1Address r, const Villager&) {
  note_selection(r);
  NpcWorkArea& n = npc_work(r);
  n.face_step = 1;
  set_clip(r, standing(r));
  // Measured once at the start and kept, so the villager turns evenly, and the same rate serves
  // for the way back.
  n.face_rate = c_s16(face_rate(r));
  post_message(r, 0, act(r).spawn[0]);
  return 0;
}

i32 Stg_near_mode4_face_track(Ps1Address r, const Villager&) {
  face_track(r, 3);
  return 0;
}

i32 Stg_near_mode4_face_anim_wait(Ps1Address r, const Villager&) {
  NpcWorkArea& n = npc_work(r);
  turn_to_player(r, n.face_rate);
  if (clip_ended(r)) {
    set_clip(r, standing(r));
    n.face_step = 1;
  }
  // Checked last so that the end of the message wins over the return to step 1 when the gesture
  // clip ends in the same frame.
  if (!message_pending()) {
    n.face_step = 3;
    talk_over(r);
    set_clip(r, standing(r));
  }
  return 0;
}

i32 Stg_near_mode4_face_end(Ps1Address r, const Villager& v) {
  const i32 d = turn_back_step(r);
  // The talk's clip stays until the turn is over. When turning back is skipped, the villager
  // resumes with the heading it has now.
  if (d != 0 && (act(r).spawn[1] & kNoTurnBack) == 0 && Stg_near_face_skip_turn_back(r, v) == 0)
    set_yaw(r, c_angle(c_add(yaw(r), d)));
  else
    resume(r);
  return 0;
}

i32 Stg_near_mode5_face_begin(Ps1Address r, const Villager& v) { return Stg_near_mode4_face_begin(r, v); }

i32 Stg_near_mode5_face_track(Ps1Address r, const Villager&) {
  // MENDED: the state-4 track ends at face step 3, past state 5's three
  // steps (the next word is state 6's begin, which would post the message
  // again for ever); state 5 ends at its own end step.
  // QUIRK: the gesture cue's face step 2 is state 5's end step here, so a
  // gesture turns the villager back while its message is still shown.
  face_track(r, 2);
  return 0;
}

i32 Stg_near_mode5_face_end(Ps1Address r, const Villager& v) { return Stg_near_mode4_face_end(r, v); }

i32 Stg_near_mode6_begin(Ps1Address r, const Villager&) {
  note_selection(r);
  NpcWorkArea& n = npc_work(r);
  i32 message = act(r).spawn[0];
  // The player counts as in front within 200 units, on both axes, of a point 250 units ahead.
  // Otherwise the villager does not turn its body and uses the message after its usual one; number
  // 255 wraps to 0.
  if (Stg_player_in_front_box(r, 250, 200) != 0) {
    set_clip(r, standing(r));
    n.face_rate = c_s16(face_rate(r));
    n.face_step = 1;
  } else {
    const i32 side = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 32);
    n.face_step = 4;
    // In this branch face_rate is no rate but the side the player is on. The wait step reads it to
    // pair clip 3 with 5 and clip 4 with 6.
    n.face_rate = side > 0 ? 1 : 0;
    set_clip(r, side > 0 ? 3 : 4);
    message = c_u8(message + 1);
  }
  post_message(r, 0, message);
  return 0;
}

i32 Stg_near_mode6_behind_wait(Ps1Address r, const Villager&) {
  if (message_pending()) return 0;
  NpcWorkArea& n = npc_work(r);
  talk_over(r);
  set_clip(r, n.face_rate != 0 ? 5 : 6);
  n.face_step = 5;
  return 0;
}

i32 Stg_near_mode6_behind_end(Ps1Address r, const Villager&) {
  if (clip_ended(r)) resume(r);  // addressed from behind it does not turn
  return 0;
}

i32 Stg_near_mode7_camera_begin(Ps1Address r, const Villager&) {
  {
    // The player is taken out of play and hidden for the whole talk; the end step undoes this by
    // setting the drawn bit and state 0 again.
    PlayerRecord& p = player();
    p.state = 16;
    p.step = 0;
    p.flags &= c_u8(~kDrawn);
  }
  note_selection(r);
  const ActorRecord& a = act(r);
  ps1_store<i32>(kLocalVillagerCamera, a.pos[0]);
  ps1_store<i32>(kLocalVillagerCamera + 4, a.pos[1] - 48);
  ps1_store<i32>(kLocalVillagerCamera + 8, a.pos[2]);
  Camera_move_start_scene_hold(kLocalVillagerCamera, 256, Bearing_between_svec(r + 0x14, kPlayerPos),
                               c_add(ps1_rec<CameraRecord>(kCameraRecordAddr).pitch, 108));
  set_clip(r, standing(r));
  NpcWorkArea& n = npc_work(r);
  n.face_rate = c_s16(face_rate(r));
  n.face_step = 1;
  // MENDED (with the end step's): the talk holds the villager as picked
  // even when it is its own state, so that the end step, which hands the
  // player back only before the villager resumes, hands him back once.
  n.flags &= c_u16(~kNpcSelectable);
  return 0;
}

i32 Stg_near_mode7_request_post(Ps1Address r, const Villager&) {
  // The message waits until func_8003A13C answers 0, the same condition the end step waits for,
  // while the turn toward the player goes on meanwhile.
  if (func_8003A13C() == 0) {
    post_message(r, MessageOption::kHidePlayer | MessageOption::kStayHidden | MessageOption::kKeepHeldAction,
                 act(r).spawn[0]);
    npc_work(r).face_step = 2;
  }
  turn_to_player(r, npc_work(r).face_rate);
  return 0;
}

i32 Stg_near_mode7_face_track(Ps1Address r, const Villager&) {
  NpcWorkArea& n = npc_work(r);
  turn_to_player(r, n.face_rate);
  if (message_pending()) {
    // Saving can be entered while the message is still pending. The talk then parks in step 3
    // until play is back, and returns to this step to wait for the message's end.
    if (game_block().state == kStateSave) n.face_step = 3;
    return 0;
  }
  talk_over(r);
  n.face_step = 4;
  set_clip(r, standing(r));
  Camera_move_end_scene_restore();
  return 0;
}

i32 Stg_near_mode7_play_wait(Ps1Address r, const Villager&) {
  if (game_block().state != kStatePlay) return 0;
  Moji_work_stop_all();
  func_80053A08(0, 220);
  npc_work(r).face_step = 2;
  return 0;
}

i32 Stg_near_mode7_face_end(Ps1Address r, const Villager&) {
  const i32 d = turn_back_step(r);
  // Both the turn and func_8003A13C must be finished before the player gets control back.
  // kNoTurnBack lifts the wait for the turn but not the other one.
  if ((d == 0 || (act(r).spawn[1] & kNoTurnBack) != 0) && func_8003A13C() == 0) {
    // MENDED: a villager whose own state is 7 comes back here every frame
    // after its talk; the player is handed back once, while the villager
    // has not resumed yet, not given action 0 again every frame.
    if ((npc_work(r).flags & kNpcSelectable) == 0) {
      PlayerRecord& p = player();
      p.flags |= kDrawn;
      p.state = 0;
      p.step = 0;
    }
    resume(r);
  }
  // The step is applied on every call, including the one that resumes, and also with kNoTurnBack
  // set.
  set_yaw(r, c_angle(c_add(yaw(r), d)));
  return 0;
}

i32 Stg_near_mode8_face_begin(Ps1Address r, const Villager&) {
  note_selection(r);
  NpcWorkArea& n = npc_work(r);
  n.face_step = 1;
  // Clip 8 is kept for the whole message, and clip 9 follows once it is over.
  set_clip(r, 8);
  n.face_rate = c_s16(face_rate(r));
  post_message(r, 0, act(r).spawn[0]);
  return 0;
}

i32 Stg_near_mode8_face_track(Ps1Address r, const Villager&) {
  NpcWorkArea& n = npc_work(r);
  turn_to_player(r, n.face_rate);
  if (message_pending()) return 0;
  talk_over(r);
  n.face_step = 2;
  set_clip(r, 9);
  return 0;
}

i32 Stg_near_mode8_face_end(Ps1Address r, const Villager&) {
  const i32 d = turn_back_step(r);
  // Clip 9 has to finish as well as the turn, since resume puts the old clip back and would cut it
  // short.
  if (clip_ended(r) && d == 0) resume(r);
  set_yaw(r, c_angle(c_add(yaw(r), d)));
  return 0;
}

}  // namespace stg

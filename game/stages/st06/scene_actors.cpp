// Stage overlay 0x06: the small class-0x20 actors of the city hall's scenes:
// grounded walkers that leave on cue, actors that play a row of timed clips,
// the mouth flap keyed to the scene's cue frames, the arm that extends toward
// the player with a chain of class-0x60 links and retracts, bouncing and
// launched props, followers of the scene's slot-0 actor, a blinking effect
// model and the actor whose face textures follow the scene's frames.
#include "console/gte/geom.h"
#include "game/stage/objects/script_cursors.h"
#include "game/stages/st06/city_hall.h"

namespace st06 {
namespace {

// Drives a set of small scene actors, each a record whose mode or state byte selects one short
// handler per frame. Most take their timing from the shared scene work block, comparing its
// sub-cue and frame number, while a few also read the records in scene slots 0 and 1. The arm and
// its links are the closest pair: the arm spawns links, then tells them through a bit mask and a
// control halfword in its own record when to shorten and when to go. An init handler has to run
// before the stepping ones, since it binds the model, sets the scale and clears the counters they
// rely on.
constexpr Ps1Address kGroundedRowA = 0x80125458, kGroundedRowB = 0x80125470;
constexpr Ps1Address kClipRows = 0x801254A4;    // 4 bytes a mode: clip, start frame, hold count
constexpr Ps1Address kMouthRows = 0x801254C8;   // u8 sub-cue (0xFF ends), u8, i16 frame
constexpr Ps1Address kArmModes = 0x8012551C, kBouncerModes = 0x80125538, kLaunchModes = 0x80125554;
constexpr Ps1Address kTableCueStates = 0x801255A0, kLinkModes = 0x8012B910;
constexpr Ps1Address kPairScriptsA = 0x801257A4, kPairScriptsB = 0x80125810;
constexpr Ps1Address kOrbitAngle = 0x8012BA98;
constexpr Ps1Address kPlayerTarget = kPlayerRecordAddr + 0x3A8;

// Record fields.
constexpr u32 kAngleX = 0x54, kBank = 0x58, kProbe = 0x78, kFrame = 0xA4, kFootstep = 0xA6, kClipEnd = 0xA7;
constexpr u32 kJoint1Part = 0xFC, kJoint5Part = 0x10C, kJoint8Part = 0x118;
constexpr u32 kArmStart = 0x2C8, kArmHit = 0x2D0, kLinkMask = 0x2D8, kLinkControl = 0x2DC, kLinkCount = 0x0B;
constexpr u32 kFaceCursor = 0x4E0;
constexpr u32 kLinkArm = 0xB8, kLinkCopy = 0xAC, kLinkColour = 0xB4, kLinkMatrix = 0x8C;
constexpr u8 kArmVoice = 18;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
void next_mode(Ps1Address r) { wb(r, kRecMode, rb(r, kRecMode) + 1); }
void next_state(Ps1Address r) { wb(r, kRecState, rb(r, kRecState) + 1); }
// Clears the state along with the mode change, because the handlers use state 0 as their sign to
// run set-up.
void mode_fresh(Ps1Address r, i32 m) {
  wb(r, kRecMode, m);
  wb(r, kRecState, 0);
}
void drawn(Ps1Address r, u8 bits = 2) { ps1_w8(r, rb(r, 0) | bits); }
void bind(Ps1Address r) { func_8002F9C4(r, 0); }
void scale(Ps1Address r, i32 s, u16 colour = 0x4210) {
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + 0x158 + 2 * a, c_u16(s));
  ps1_w16(r + 0x15E, colour);
}
void start_clip(Ps1Address r, i32 clip, i32 frame = 0) { func_800322A8(r, clip, frame); }
void advance(Ps1Address r) { func_80032488(r); }
bool clip_ended(Ps1Address r) { return (rb(r, kClipEnd) & 0x80) != 0; }
void shadow(Ps1Address r, i32 size) { func_8002C8CC(r, size, 512, 0); }
// Saves position, 16.16 position and angles as the previous pose. It must run before the frame's
// changes; previous_position below leaves the angles out.
void keep_previous(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + kAngleX + i));
}
void previous_position(Ps1Address r) {
  for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 12; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
}
// Writes the halfword and the 16.16 form together so that they agree: 490 is also stored as 490 <<
// 16.
void set_position(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(r + 0x14 + 2 * a, c_u16(v[a]));
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  }
}
void on_ground(Ps1Address r, i32 above = 0) {
  const i32 y = c_add(func_80048E6C(r), above);
  ps1_w16(r + 0x16, c_u16(y));
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
}
void angles_zero(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + kAngleX + 2 * a, 0);
}
void move_forward(Ps1Address r, i32 x, i32 y = 0) { func_8002FEA4(r, x, y, 0); }
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
u8 scene_sub_cue() { return ps1_r8(kSceneWorkAddr + 9); }
u32 scene_frame() { return cue_frame(kSceneWorkAddr); }
// Decrements first and returns the new value, so a count of 3 reaches 0 on the third call and a
// count of 0 gives -1. Callers test for 0 or less.
i32 countdown(Ps1Address r) {
  const i32 c = c_sub(h16(r + 0x0C), 1);
  ps1_w16(r + 0x0C, c_u16(c));
  return c;
}
// The count is a halfword, so it also covers byte +0x0D, which other actors here use by itself.
void set_countdown(Ps1Address r, i32 c) { ps1_w16(r + 0x0C, c_u16(c)); }
Ps1Address clip_row(Ps1Address r) { return kClipRows + 4u * rb(r, kRecMode); }
// Part 11 turns into 1, and any other part turns into 11.
void toggle_part(Ps1Address r, u32 at) { wb(r, at, rb(r, at) == 11 ? 1 : 11); }
// 16.16 y from i16 y and the reverse.
void i16_from_fx(Ps1Address r) { func_80030150(r + 0x1C, r + 0x14); }

// The walkers' common steps; `talks` adds the messages, the sounds and the
// cue script's next row.
void walk_cues(Ps1Address r, bool talks, i32 z) {
  // The move uses the speed left by the previous frame; a speed set below takes effect on the next
  // call.
  move_forward(r, h16(r + kRecSpeed));
  const bool step_frame = rb(r, kFootstep) != 0;
  switch (rb(r, kRecState)) {
    case 0:
      if (fade_running()) break;
      if (talks) {
        message(18);
        sound(367);
      }
      wb(r, kRecState, 1);
      break;
    case 1:
      if (window0_open()) break;
      set_countdown(r, 160);
      set_speed(r, 512);
      wb(r, kRecState, 2);
      break;
    case 2:
      // State 2 walks for 160 frames. When the count ends it stops and falls through, so a cue
      // that has already arrived is acted on in the same frame.
      if (countdown(r) <= 0) {
        if (talks) func_8001F158();
        set_countdown(r, 3);
        set_speed(r, 0);
        wb(r, kRecState, 3);
      }
      if (talks && step_frame) {
        sound_at(r, 274);
        if ((psyq_rand() & 3) == 0) sound_at(r, 369);
      }
      [[fallthrough]];
    case 3:
      // Reached from state 2 as well, so the state is checked again: a walker still counting must
      // not be moved yet.
      if (rb(r, kRecState) != 3 || scene_sub_cue() != 2) break;
      if (talks) message(20);
      // Jumps to the second walk's start, then covers it in 222 frames at speed 320. The two
      // walkers share x and differ only in z.
      set_position(r, 490, -1, z);
      ps1_w16(r + kRecYaw, 0);
      set_speed(r, 320);
      set_countdown(r, 222);
      wb(r, kRecState, 4);
      break;
    case 4:
      // Mode 2 takes over once the second walk is done.
      if (countdown(r) <= 0) mode_fresh(r, 2);
      if (talks && step_frame) {
        sound(274);
        if ((psyq_rand() & 3) == 0) sound(369);
      }
      break;
    default: break;
  }
}

void init_grounded(Ps1Address r, Ps1Address row) {
  drawn(r);
  ps1_w16(r + kRecTurnRate, 128);
  bind(r);
  scale(r, 512);
  on_ground(r);
  ps1_w16(r + 0x6E, 0);
  angles_zero(r);
  ps1_w32(r + kProbe, row);
  ps1_w32(r + 0xB0, 0);
  ps1_w32(r + 0x10, 0);
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + kRecSpeed + 2 * a, 0);
  // The word write also zeroes the three bytes after the mode, so the actor starts clean in mode
  // 1.
  ps1_w32(r + kRecMode, 1);
  start_clip(r, 2);
}

}  // namespace

// ---- Grounded walkers -------------------------------------------------------

i32 St06_init_grounded_scene_actor(Ps1Address r) {
  // The two inits differ only in the row stored at kProbe.
  init_grounded(r, kGroundedRowA);
  return 0;
}
i32 St06_init_grounded_scene_actor_b(Ps1Address r) {
  init_grounded(r, kGroundedRowB);
  return 0;
}
i32 Stg_step_scene_walk_cues(Ps1Address r) {
  // This walker carries the messages, sounds and script advance; the reposition step runs the same
  // states silently, 100 units away in z, so that nothing is played twice.
  walk_cues(r, true, -4977);
  return 0;
}
i32 Stg_step_scene_actor_reposition(Ps1Address r) {
  walk_cues(r, false, -4877);
  return 0;
}
i32 St06_defer_record_3C0_free_40DC(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St06_defer_record_3C0_free_4430(Ps1Address r) {
  func_80031824(r);
  return 0;
}

// ---- Clip rows ---------------------------------------------------------------

i32 St06_init_scene_actor_wait_selector_1(Ps1Address r) {
  if (rb(r, kRecState) == 0) {
    drawn(r);
    bind(r);
    ps1_w32(r + kProbe, 0);
    scale(r, 512);
    // The spawn y is read as a height offset and added to the ground height.
    on_ground(r, h16(r + 0x16));
    start_clip(r, rb(clip_row(r), 0), rb(clip_row(r), 1));
    next_state(r);
    // Sets bytes +0x0D to +0x0F to 0, 1, 0. St06_step_actor_scene_trigger reads them as row index
    // 0, talking on, phase 0.
    wb(r, 0x0D, 0);
    ps1_w16(r + 0x0E, 1);
  } else {
    keep_previous(r);
    advance(r);
    // The first row plays until the scene reaches sub-cue 1. Raising the mode also moves clip_row
    // on to the next row.
    if (scene_sub_cue() == 1) mode_fresh(r, rb(r, kRecMode) + 1);
  }
  shadow(r, 48);
  return 0;
}

i32 St06_step_timed_animation_row(Ps1Address r) {
  if (rb(r, kRecState) == 0) {
    start_clip(r, rb(clip_row(r), 0), rb(clip_row(r), 1));
    ps1_w16(r + 0x0C, rb(clip_row(r), 2));
    wb(r, kRecState, 1);
  } else {
    keep_previous(r);
    if (rb(r, kRecMode) == 2 && rb(r, kFrame) == 23) wb(r, kJoint5Part, 12);
    // The hold count only starts to fall once the clip has ended, because the second test is
    // skipped until then. A hold of 10 keeps the end pose until the tenth such call.
    if (clip_ended(r) && countdown(r) <= 0) mode_fresh(r, rb(r, kRecMode) + 1);
    advance(r);
  }
  shadow(r, 48);
  return 0;
}

i32 St06_play_scene_actor_last_anim(Ps1Address r) {
  if (rb(r, kRecState) == 0) {
    // Same start as the timed rows, but with no hold count and no mode change: this clip runs
    // until something else changes the actor.
    start_clip(r, rb(clip_row(r), 0), rb(clip_row(r), 1));
    wb(r, kRecState, 1);
  } else {
    keep_previous(r);
    advance(r);
  }
  shadow(r, 48);
  return 0;
}

// ---- The mouth flap -----------------------------------------------------------

void St06_step_actor_scene_trigger(Ps1Address r) {
  // Plays on and off cues from a table. Only the current row is tested, and its frame must match
  // exactly, so rows have to be in time order and this has to run on each cue frame. A match flips
  // talking and moves on; the 0xFF row matches nothing, so the last setting stays.
  constexpr u32 kIndex = 0x0D, kTalking = 0x0E, kPhase = 0x0F;
  const Ps1Address row = kMouthRows + 4u * rb(r, kIndex);
  if (ps1_r8(row) != 0xFF && ps1_r8(row) == scene_sub_cue() &&
      static_cast<u32>(static_cast<i32>(h16(row + 2))) == scene_frame()) {
    wb(r, kIndex, rb(r, kIndex) + 1);
    wb(r, kPhase, 0);
    wb(r, kTalking, rb(r, kTalking) ^ 1);
    if (rb(r, kTalking) == 0) {
      wb(r, kJoint1Part, 11);
    } else {
      // The part changes on the cue frame itself, and phase 1 makes the next change fall four
      // frames later.
      toggle_part(r, kJoint1Part);
      wb(r, kPhase, 1);
    }
  } else if (rb(r, kTalking) == 0) {
    wb(r, kJoint1Part, 11);
    wb(r, kPhase, 0);
  } else if (rb(r, kPhase) == 0) {
    // Every fourth frame the mouth changes.
    toggle_part(r, kJoint1Part);
    wb(r, kPhase, 1);
  } else {
    wb(r, kPhase, (rb(r, kPhase) + 1) & 3);
  }
}

// ---- The extending arm --------------------------------------------------------

namespace {

// For the arm the three speed fields hold a direction, not a speed: a unit vector in which 4096
// stands for 1.
i32 dir(Ps1Address r, u32 a) { return h16(r + kRecSpeed + 2 * a); }
// The arm at `units` along its direction from its start (4096 = one unit);
// a division, so a negative part truncates toward the start.
void arm_at(Ps1Address r, i32 units, i32 per) {
  i32 v[3];
  for (u32 a = 0; a < 3; ++a) v[a] = c_add(h16(r + kArmStart + 2 * a), c_div(c_mul(dir(r, a), units), per));
  set_position(r, v[0], v[1], v[2]);
}
void arm_clip(Ps1Address r, i32 clip) { Actor_anim_select_no_yaw_pose(r, clip, 0); }
void arm_pose(Ps1Address r) {
  Actor_anim_step_pose(r);
  Actor_pose_build_yxz(r);
}
// From here the link count is in half links. A full arm of 20 becomes 40, so pulling in takes two
// frames for each link.
void arm_to_retract(Ps1Address r) {
  previous_position(r);
  arm_clip(r, 2);
  wb(r, kLinkCount, rb(r, kLinkCount) * 2);
}

}  // namespace

i32 St06_test_hit_or_collision(Ps1Address r) {
  // Any bit in the top byte of the hit word counts as a hit; the collision test is made only when
  // there is none.
  if (ps1_r32(r + kArmHit) >= 0x1000000u) return 1;
  return func_8004B414(r) != 0 ? 1 : 0;
}

i32 St06_queue_joint_4_near_entry(Ps1Address r) {
  // Joint entries are 8 bytes apart from +0x180, so this is joint 4.
  func_800341BC(r + 0x180 + 8 * 4, 32, 0, 0xA000, rb(r, 1), r + kArmHit, 0x64000010u, 0, 128);
  return 0;
}

void St06_spawn_approach_marker(Ps1Address arm, i32 link) {
  const Ps1Address m = func_80031518();
  // A full pool leaves a gap in the chain: no link, no mask bit.
  if (m == 0) return;
  // The link copies the arm's position and angles as they are now. Since the arm moves only after
  // this call, link 0 stays at the start and link 5 at 500 units. The mask bit is set last, once
  // the record is filled.
  auto& h = ps1_rec<ObjectHeader>(m);
  h.flags = 1;
  h.kind = 22;
  h.subtype = c_u8(link);
  ps1_w32(m + kLinkArm, arm);
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(m + kLinkCopy + 2 * a, ps1_r16(arm + 0x14 + 2 * a));
    ps1_w16(m + kAngleX + 2 * a, ps1_r16(arm + kAngleX + 2 * a));
  }
  ps1_w32(m + kLinkColour, 0x808080);
  ps1_w32(arm + kLinkMask, ps1_r32(arm + kLinkMask) | 1u << (link & 31));
}

void St06_clear_approach_marker_bit(Ps1Address arm, i32 link) {
  // Clearing the bit is the release signal; the link frees itself when its own step sees it.
  ps1_w32(arm + kLinkMask, ps1_r32(arm + kLinkMask) & ~(1u << (link & 31)));
}

i32 Stg_init_contact_approach(Ps1Address r) {
  drawn(r, 6);
  bind(r);
  ps1_w32(r + kProbe, 0);
  scale(r, 512);
  ps1_w32(r + 0x10, 0);
  ps1_w16(r + kBank, 0);
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + kAngleX + 2 * a, c_u16(c_angle(h16(r + kAngleX + 2 * a))));
  ps1_w16(r + kRecYaw, c_u16(c_add(h16(r + kRecYaw), func_80031BEC(r + 0x14, kPlayerTarget, h16(r + kRecYaw), 512))));
  // The line's pitch reads 3072 when level: the step from there is the
  // arm's pitch above or below level.
  ps1_w16(r + kAngleX, c_u16(c_add(h16(r + kAngleX), Bearing_step_pitch(r + 0x14, kPlayerTarget, 3072, 1024))));
  next_mode(r);
  // The start point is kept because arm_at works out each position from it instead of adding
  // steps, so rounding does not build up.
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + kArmStart + 2 * a, ps1_r16(r + 0x14 + 2 * a));
  wb(r, kLinkCount, 0);
  // These 16 bytes cover the hit word, the link mask and the link control, so the arm begins with
  // no links and no order for them.
  for (u32 b = 0; b < 16; b += 4) ps1_w32(r + kArmHit + b, 0);
  arm_clip(r, 0);
  Actor_pose_build_yxz(r);
  // The direction is the negated third column of the root matrix, so it can only be read after the
  // pose build above, which in turn needs the aimed yaw and pitch.
  const GteMatrix& root = ps1_rec<GteMatrix>(r + 0x160);
  const GteVectorLong ahead{-root.m[0][2], -root.m[1][2], -root.m[2][2], 0};
  GteVectorShort d{};
  VectorNormalS(&ahead, &d);
  ps1_w16(r + kRecSpeed, c_u16(d.vx));
  ps1_w16(r + kRecSpeed + 2, c_u16(d.vy));
  ps1_w16(r + kRecSpeed + 4, c_u16(d.vz));
  return 0;
}

i32 Stg_step_contact_approach(Ps1Address r) {
  previous_position(r);
  // The count before the increment is the new link's number, so links run from 0 to 19 and fit the
  // 32-bit mask.
  St06_spawn_approach_marker(r, rb(r, kLinkCount));
  const i32 n = rb(r, kLinkCount) + 1;
  wb(r, kLinkCount, n);
  // Each frame adds 100 units: n = 1 is 100 from the start and n = 20 is the full reach of 2000.
  arm_at(r, 100 * n, 4096);
  arm_pose(r);
  if (St06_test_hit_or_collision(r)) {
    Sound_key_off_voice(kArmVoice);
    sound_at(r, 320);
    // A contact skips the waiting mode and starts the way back at once, from whatever length was
    // reached.
    wb(r, kRecMode, rb(r, kRecMode) + 2);
    arm_to_retract(r);
  } else if (n == 20) {
    Sound_key_off_voice(kArmVoice);
    next_mode(r);
    arm_clip(r, 1);
    wb(r, kRecStep, 15);
  }
  St06_queue_joint_4_near_entry(r);
  ps1_w32(r + kArmHit, 0);
  // Uses the local n, as the stored count may just have been doubled. The value is even, so no
  // link shortens while the arm goes out.
  ps1_w16(r + kLinkControl, c_u16(2 * n));
  return 0;
}

i32 St06_wait_anim_then_start_path_return(Ps1Address r) {
  // Holds the arm at full reach: after the clip has ended, 15 calls pass before the way back
  // begins. The hit word is discarded here without being tested.
  if (clip_ended(r)) {
    const i32 t = rb(r, kRecStep) - 1;
    wb(r, kRecStep, t);
    if (t == 0) {
      sound_at(r, 320);
      next_mode(r);
      arm_to_retract(r);
    }
  } else {
    arm_pose(r);
  }
  St06_queue_joint_4_near_entry(r);
  ps1_w32(r + kArmHit, 0);
  return 0;
}

i32 Stg_step_saved_path_return(Ps1Address r) {
  // Nothing moves until the retract clip has ended. Until then the control stays at the doubled
  // count, which is even and leaves the links as they are.
  if (clip_ended(r)) {
    previous_position(r);
    const i32 old = rb(r, kLinkCount), k = old - 1;
    wb(r, kLinkCount, k);
    // From old = 40, k = 39 makes link 19 half as long (39 / 2 = 19, odd). Next, old = 39 clears
    // bit 19 and that link goes. Old = 38 clears the same bit again, which does no harm, while
    // link 18 shortens.
    St06_clear_approach_marker_bit(r, old / 2);
    // 25 / 2048 equals 50 / 4096, so one step is 50 units, half a link. From 2000 the first step
    // gives 25 * 39 * 4096 / 2048 = 1950 along the direction.
    arm_at(r, 25 * k, 2048);
    if (old == 1) next_mode(r);
  }
  ps1_w16(r + kLinkControl, rb(r, kLinkCount));
  arm_pose(r);
  return 0;
}

i32 St06_free_contact_actor_and_key_off_12(Ps1Address r) {
  wb(r, 0x0C, 1);
  func_80031824(r);
  Sound_key_off_voice(kArmVoice);
  return 0;
}

i32 St06_advance_mode_with_sound_FF(Ps1Address r) {
  next_mode(r);
  sound_at(r, 255);
  return 0;
}

i32 St06_dispatch_contact_approach(Ps1Address r) {
  return stg::call({kArmModes, 1}, rb(r, kRecMode), r, "extending arm mode");
}

namespace {

void link_matrix(Ps1Address r, i32 z_scale) {
  // Builds the link's own matrix from the angles copied at spawn. In 4096 = 1 terms the thickness
  // is 1/8, and the length is 1/4 for a whole link or 1/8 for a halved one.
  GteMatrix m{};
  const GteVectorShort angles = ps1_rec<GteVectorShort>(r + kAngleX);
  RotMatrixYXZ(&angles, &m);
  const GteVectorLong s{512, 512, z_scale, 0};
  ScaleMatrix(&m, &s);
  ps1_rec<GteMatrix>(r + kLinkMatrix) = m;
}

}  // namespace

i32 St06_init_child_scale_matrix(Ps1Address r) {
  drawn(r, 6);
  bind(r);
  next_mode(r);
  link_matrix(r, 1024);
  return 0;
}

i32 Stg_child_refresh_or_release(Ps1Address r) {
  // The link reads its orders from the arm's record on each step, so that record must stay valid
  // until the link has seen its mask bit cleared.
  const Ps1Address arm = ps1_r32(r + kLinkArm);
  const u16 control = ps1_r16(arm + kLinkControl);
  const u8 link = rb(r, kRecSubtype);
  // Only an odd control value shortens a link: 39 picks link 19, while 38 picks none.
  if (control / 2 == link && (control & 1) != 0) link_matrix(r, 512);
  if ((ps1_r32(arm + kLinkMask) >> (link & 31) & 1) == 0) func_800318D8(r);
  return 0;
}

i32 St06_defer_record_10C_free_0A0C(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St06_defer_record_10C_free_0890(Ps1Address r) {
  func_800318D8(r);
  return 0;
}

i32 St06_dispatch_child_scale_matrix(Ps1Address r) {
  return stg::call({kLinkModes, 1}, rb(r, kRecMode), r, "arm link mode");
}

// ---- Bouncers and launched props -------------------------------------------------

i32 St06_step_bouncing_actor(Ps1Address r) {
  if (rb(r, 0) & 2) func_8002C8CC(r, 48, 256, 0);
  stg::call({kBouncerModes, 1}, rb(r, kRecMode), r, "bouncing actor mode");
  // Every third call moves joint 1 to the next part, 1 to 4 and back to 1, a loop of 12 calls.
  const u8 c = c_u8(rb(r, 0x0E) + 1);
  if (c >= 3) {
    wb(r, 0x0E, 0);
    wb(r, kJoint1Part, rb(r, kJoint1Part) >= 4 ? 1 : rb(r, kJoint1Part) + 1);
  } else {
    wb(r, 0x0E, c);
  }
  return 0;
}

i32 St06_init_bouncing_actor(Ps1Address r) {
  drawn(r, 6);
  bind(r);
  ps1_w32(r + kProbe, 0);
  ps1_w32(r + 0x10, 0);
  for (u32 b = 0; b < 16; b += 2) ps1_w16(r + kRecSpeed + b, 0);  // speeds, +0x4A, accelerations, +0x50, +0x52
  scale(r, 512);
  start_clip(r, 16);
  // The spawn byte has to be read before the word at +0x0C is cleared below; that word also holds
  // the part timer at +0x0E.
  if (rb(r, 0x0C) == 0xFF) {
    ps1_w32(r + kRecMode, 6);
  } else {
    next_mode(r);
  }
  ps1_w32(r + 0x0C, 0);
  return 0;
}

i32 St06_step_actor_three_bounces(Ps1Address r) {
  if (rb(r, kRecState) == 0) {
    wb(r, kRecSubStep, 3);
    wb(r, kRecState, 1);
    wb(r, kRecStep, 30);
    // One word sets two halfwords: forward speed 0 and vertical speed -64. The vertical gain of 2
    // a frame is set apart, at +0x4E.
    ps1_w32(r + kRecSpeed, 0xFFC00000u);
    ps1_w16(r + 0x4E, 2);
    move_forward(r, 0, -1024);
  } else {
    if (rb(r, kRecState) == 1) {
      move_forward(r, c_mul(16, h16(r + kRecSpeed)), c_mul(16, h16(r + 0x46)));
      ps1_w16(r + 0x46, c_u16(c_add(h16(r + 0x46), h16(r + 0x4E))));
      if (func_8004B414(r) & 0x1000) {
        sound_at(r, 341);
        // Each landing doubles the pull but restarts at the same -64, so the hops get shorter: the
        // speed is back to 0 after 32, 16 and then 8 frames.
        ps1_w16(r + 0x4E, c_u16(c_mul(h16(r + 0x4E), 2)));
        ps1_w16(r + 0x46, c_u16(-64));
        const u8 left = c_u8(rb(r, kRecSubStep) - 1);
        wb(r, kRecSubStep, left);
        // After the third landing, state 2 stops the movement, while the flag timer below and the
        // clip go on.
        if (left == 0) wb(r, kRecState, 2);
      }
    }
    const u8 t = c_u8(rb(r, kRecStep) - 1);
    wb(r, kRecStep, t);
    if (t == 0) {
      set_flag(1600);
      set_flag(81);
      // Put back to 1, the timer reaches 0 again on the next call. The flags are then set on each
      // later frame, and the byte does not wrap to 255.
      wb(r, kRecStep, 1);
    }
  }
  advance(r);
  return 0;
}

i32 St06_step_bouncing_actor_rise(Ps1Address r) {
  // Rises 64 units a frame. The change is made in the 16.16 value, and the halfword is then
  // derived from it.
  ps1_w32(r + 0x20, ps1_r32(r + 0x20) - (64u << 16));
  i16_from_fx(r);
  advance(r);
  return 0;
}

namespace {

// This record at the slot-0 record, 38 units above it (16.16).
void at_lead(Ps1Address r, Ps1Address lead) {
  for (u32 a = 0; a < 3; ++a) ps1_w32(r + 0x1C + 4 * a, ps1_r32(lead + 0x1C + 4 * a));
  ps1_w32(r + 0x20, ps1_r32(r + 0x20) + (38u << 16));
  i16_from_fx(r);
}

}  // namespace

i32 St06_step_follow_lead_actor(Ps1Address r) {
  // With slot 0 empty the actor keeps its place but still animates.
  if (const Ps1Address lead = scene_slot(0)) at_lead(r, lead);
  advance(r);
  return 0;
}

i32 St06_step_jitter_at_lead_actor(Ps1Address r) {
  if (const Ps1Address lead = scene_slot(0)) {
    // Alternately 8 units to either side of the lead, each frame.
    const i32 lx = static_cast<i32>(ps1_r32(lead + 0x1C));
    // The side is chosen from where the last call left the actor: right of the lead goes to -8,
    // anything else to +8. Only x and z follow the lead; y is kept.
    const i32 side = static_cast<i32>(ps1_r32(r + 0x1C)) > lx ? -8 : 8;
    ps1_w32(r + 0x1C, static_cast<u32>(c_add(lx, c_sll(side, 16))));
    ps1_w32(r + 0x24, ps1_r32(lead + 0x24));
  }
  advance(r);
  return 0;
}

i32 St06_step_timed_actor_forward_motion(Ps1Address r) {
  advance(r);
  move_forward(r, 97);
  wb(r, 0x0F, rb(r, 0x0F) + 1);
  // The count at +0x0F is tested after the increment, so with a start of 0 the change comes on
  // call 46.
  if (rb(r, 0x0F) >= 46) next_mode(r);
  return 0;
}

i32 St06_step_actor_animation_5248(Ps1Address r) {
  advance(r);
  return 0;
}
i32 St06_step_actor_animation_55C8(Ps1Address r) {
  advance(r);
  return 0;
}

i32 St06_step_forward_motion_actor(Ps1Address r) {
  // Written before the mode handler, so the colour 0 that the launch init sets holds for that one
  // frame.
  ps1_w16(r + 0x15E, 0x4210);
  return stg::call({kLaunchModes, 1}, rb(r, kRecMode), r, "launched prop mode");
}

i32 St06_init_forward_motion_launch(Ps1Address r) {
  drawn(r);
  bind(r);
  ps1_w16(r + kRecYaw, 3072);
  // The low halfword is the forward speed 5696 and the high one the vertical speed -4272. The
  // acceleration word below splits the same way into -64 and 48.
  ps1_w32(r + kRecSpeed, 0xEF501640u);
  ps1_w16(r + 0x48, 0);
  ps1_w16(r + 0x50, 0);
  ps1_w32(r + 0x4C, 0x0030FFC0u);
  ps1_w32(r + kProbe, 0);
  ps1_w32(r + 0x10, 0);
  scale(r, 512, 0);
  start_clip(r, 0);
  next_mode(r);
  return 0;
}

namespace {

// +0x48 + +0x50, the speed pair + the acceleration pair (16-bit lanes).
void launch_speeds(Ps1Address r) {
  ps1_w16(r + 0x48, c_u16(c_add(h16(r + 0x48), h16(r + 0x50))));
  for (u32 a = 0; a < 2; ++a)
    ps1_w16(r + kRecSpeed + 2 * a, c_u16(c_add(h16(r + kRecSpeed + 2 * a), h16(r + 0x4C + 2 * a))));
}
// 16.16 y falls by the vertical speed (4096 a unit); i16 y from it.
void launch_height(Ps1Address r) {
  // A speed of 16 is one unit: -4272 * 4096 in 16.16 is -267, and subtracting it raises y by 267
  // in the first frame.
  ps1_w32(r + 0x20, static_cast<u32>(c_sub(static_cast<i32>(ps1_r32(r + 0x20)), c_mul(h16(r + 0x46), 4096))));
  ps1_w16(r + 0x16, c_u16(c_sra(static_cast<i32>(ps1_r32(r + 0x20)), 16)));
}

}  // namespace

i32 St06_step_actor_forward_motion(Ps1Address r) {
  // The move uses the current speeds and launch_speeds changes them afterwards, so the launch
  // values apply in full on the first frame.
  move_forward(r, h16(r + kRecSpeed));
  launch_height(r);
  launch_speeds(r);
  advance(r);
  return 0;
}

i32 St06_set_accel_and_enter_mode_4(Ps1Address r) {
  // Only the forward acceleration is replaced; speeds and vertical acceleration carry on into mode
  // 4.
  ps1_w16(r + 0x4C, 0xFFC0);
  wb(r, kRecMode, 4);
  advance(r);
  return 0;
}

i32 St06_step_forward_motion_and_place_follower(Ps1Address r) {
  // Here the speeds change before the move, and the forward speed is negated. The slot-1 actor is
  // placed last so that it gets this frame's position.
  launch_speeds(r);
  move_forward(r, c_neg(h16(r + kRecSpeed)));
  launch_height(r);
  advance(r);
  if (const Ps1Address f = scene_slot(1)) at_lead(f, r);
  return 0;
}

i32 St06_step_scene_effect_model(Ps1Address r) {
  // Sets itself up on the first call and goes on to play in that same frame.
  if (rb(r, kRecMode) == 0) {
    drawn(r);
    bind(r);
    scale(r, 1024);
    ps1_w16(r + kRecYaw, 2240);
    start_clip(r, 3);
    wb(r, kRecMode, 1);
  }
  keep_previous(r);
  // Bit 4 of the scene frame shows each part for four frames in turn.
  wb(r, kJoint1Part, (scene_frame() & 4) != 0 ? 11 : 1);
  advance(r);
  return 0;
}

// ---- The table-cue actor -----------------------------------------------------------

namespace {

// Pair k of the face scripts, from the start.
void pair(Ps1Address r, u32 k) {
  // Rewinds both cursors along with the change of script, so naming the same pair again replays it
  // from the start. The first table has room for 27 words before the second begins, so k runs from
  // 0 to 26.
  auto& c = ps1_rec<HalfwordScriptPairCursor>(r + kFaceCursor);
  c.value_a = c.value_b = 0;
  c.previous_a = c.previous_b = -1;
  c.cursor_a = c.cursor_b = 0;
  c.script_a = ps1_r32(kPairScriptsA + 4 * k);
  c.script_b = ps1_r32(kPairScriptsB + 4 * k);
}
// The first-frame action, once.
bool first_frame(Ps1Address r) {
  // This marker is the step byte, unlike the machine's sub-step. It stays set until the step byte
  // is cleared, so a new state needs that to run its set-up.
  if (rb(r, kRecStep) != 0) return false;
  wb(r, kRecStep, 1);
  return true;
}
// A nonzero +0x0D stops St06_table_cue_actor_update from advancing the clip. Nothing in these
// state handlers sets it back to 0.
void hold(Ps1Address r) { wb(r, 0x0D, rb(r, 0x0D) + 1); }
void set_xy(Ps1Address r, u32 word) { ps1_w32(r + 0x14, word); }
void set_z(Ps1Address r, i32 z) { ps1_w16(r + 0x18, c_u16(z)); }
// Pairs named at scene frames.
void pairs_at(Ps1Address r, std::initializer_list<std::pair<u32, u32>> at) {
  // Frames are compared for equality, so the order of the list does not matter, but a frame on
  // which the state does not run loses its cue.
  for (const auto& [frame, k] : at)
    if (scene_frame() == frame) pair(r, k);
}

}  // namespace

i32 St06_init_table_cue_actor(Ps1Address r) {
  angles_zero(r);
  drawn(r);
  set_z(r, -50);
  bind(r);
  start_clip(r, 1);
  pair(r, 0);
  hold(r);
  // Marks the first-frame action as done, since the clip and pair have just been started here.
  wb(r, kRecStep, rb(r, kRecStep) + 1);
  scale(r, 512);
  wb(r, kRecState, 1);
  return 0;
}

i32 St06_start_anim_1_select_table_0(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 1);
    pair(r, 0);
    wb(r, kJoint5Part, 20);
  }
  return 0;
}

i32 St06_start_anim_1_select_table_1(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 1);
    pair(r, 1);
  }
  return 0;
}

i32 St06_step_anim_2_table_cues(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 2);
    wb(r, kJoint5Part, 5);
    pair(r, 2);
  }
  // Pair 3 is named three times, at frames 115, 145 and 370, and starts over each time.
  pairs_at(r, {{115, 3}, {145, 3}, {370, 3}, {120, 4}, {240, 5}});
  return 0;
}

i32 St06_step_anim_3_table_cues(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 3);
    pair(r, 6);
  }
  pairs_at(r, {{570, 7}});
  return 0;
}

i32 St06_start_anim_4_select_table_8_stop_tick(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 4);
    pair(r, 8);
    // Held from its first frame, so clip 4 stays on its opening pose while the face scripts go on.
    hold(r);
  }
  return 0;
}

i32 St06_step_anim_5_table_cues(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 5);
    wb(r, kJoint8Part, 22);
    pair(r, 9);
  }
  pairs_at(r, {{30, 10}});
  return 0;
}

i32 St06_step_anim_6_table_cues(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 6);
    wb(r, kJoint8Part, 21);
    pair(r, 11);
  }
  pairs_at(r, {{242, 0}});
  return 0;
}

i32 St06_place_actor_and_select_table_C(Ps1Address r) {
  if (first_frame(r)) {
    set_xy(r, 1966023);  // x -57, y 29
    set_z(r, -850);
    pair(r, 12);
  }
  return 0;
}

i32 St06_place_actor_and_step_anim_7_cues(Ps1Address r) {
  if (first_frame(r)) {
    ps1_w16(r + 0x14, 0);
    set_z(r, -50);
    start_clip(r, 7);
    pair(r, 13);
  }
  pairs_at(r, {{120, 14}});
  return 0;
}

i32 St06_start_anim_8_once(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 8);
    wb(r, kJoint8Part, 8);
  }
  return 0;
}

i32 St06_step_anim_9_table_cues(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 9);
    pair(r, 15);
  }
  // The clip freezes at frame 75, yet the pair change at 92 still takes effect because the scripts
  // are not held.
  if (scene_frame() == 75) hold(r);
  pairs_at(r, {{92, 17}});
  return 0;
}

i32 St06_step_scripted_actor_orbit(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 10);
    // The first call does not reach pairs_at, so a state that starts exactly on frame 270 or 350
    // has to choose that frame's pair here.
    pair(r, scene_frame() == 270 ? 19 : scene_frame() == 350 ? 7 : 6);
    ps1_w16(r + kRecYaw, 1008);
    ps1_w16(kOrbitAngle, 1040);
  } else {
    pairs_at(r, {{270, 19}, {350, 7}});
  }
  // The angle lives in overlay memory, not in the record, so two actors in this state would share
  // it. It wraps at 4096, which makes a full circle 256 frames.
  i32 angle = c_add(ps1_r16(kOrbitAngle), 16);
  if (angle >= 4096) angle = 0;
  ps1_w16(kOrbitAngle, c_u16(angle));
  // The sine and cosine peak at 4096, so dividing by 32 gives a radius of 128 around x 50, z -250.
  ps1_w16(r + 0x14, c_u16(c_add(c_div(rcos(angle), 32), 50)));
  ps1_w16(r + 0x18, c_u16(c_sub(c_div(rsin(angle), 32), 250)));
  const i32 yaw = h16(r + kRecYaw);
  // Yaw falls by the 16 units the angle gains, so their sum stays at 2048 modulo 4096 and the
  // actor keeps the same side to the centre. From 0 it goes to 4080 rather than below zero.
  ps1_w16(r + kRecYaw, c_u16(yaw == 0 ? 4080 : c_sub(yaw, 16)));
  return 0;
}

i32 St06_init_tab_actor_and_slide_x(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 11);
    // The word covers both halfwords, so this sets x to 40 and y to 0.
    set_xy(r, 40);
    set_z(r, -120);
    ps1_w16(r + kRecYaw, 1024);
    pair(r, 21);
  }
  // Frames 0 to 9 take 4 units each, which brings x from 40 to 0 if the state starts on frame 0.
  if (scene_frame() <= 9) ps1_w16(r + 0x14, c_u16(c_sub(h16(r + 0x14), 4)));
  return 0;
}

i32 St06_place_actor_and_step_anim_C_cues(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 12);
    angles_zero(r);
    set_xy(r, 20);
    set_z(r, -70);
    pair(r, 23);
    // Moves the new clip on once here, on top of the advance the update makes after this handler.
    advance(r);
  }
  pairs_at(r, {{142, 26}, {165, 23}});
  return 0;
}

i32 St06_start_anim_0D_once(Ps1Address r) {
  if (first_frame(r)) start_clip(r, 13);
  return 0;
}

i32 St06_start_anim_10_select_table_0(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 16);
    pair(r, 0);
  }
  return 0;
}

i32 St06_step_anim_11_table_cues(Ps1Address r) {
  if (first_frame(r)) {
    start_clip(r, 17);
    pair(r, 24);
  }
  // Frame 570 freezes the clip; the face pair named for frame 600 still starts after it.
  if (scene_frame() == 570) hold(r);
  pairs_at(r, {{600, 25}});
  return 0;
}

i32 St06_start_anim_F_once(Ps1Address r) {
  if (first_frame(r)) start_clip(r, 15);
  return 0;
}

i32 St06_table_cue_actor_update(Ps1Address r) {
  // The state handler runs first, so a hold or a new pair it sets already counts in this frame.
  // The face scripts step even while the clip is held.
  stg::call({kTableCueStates, 1}, rb(r, kRecState), r, "table-cue actor state");
  if (rb(r, 0x0D) == 0) advance(r);
  Stg_step_model_row_halfword_script_pair_2A_40(r, r + kFaceCursor);
  return 0;
}

}  // namespace st06

PC_R4_OVL(st06, St06_init_grounded_scene_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_grounded_scene_actor_b, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_scene_walk_cues, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_scene_actor_reposition, PLACEHOLDER)
PC_R4_OVL(st06, St06_defer_record_3C0_free_40DC, PLACEHOLDER)
PC_R4_OVL(st06, St06_defer_record_3C0_free_4430, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_scene_actor_wait_selector_1, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_timed_animation_row, PLACEHOLDER)
PC_R4_OVL(st06, St06_play_scene_actor_last_anim, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_actor_scene_trigger, PLACEHOLDER)
PC_R4_OVL(st06, St06_test_hit_or_collision, PLACEHOLDER)
PC_R4_OVL(st06, St06_queue_joint_4_near_entry, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_approach_marker, PLACEHOLDER)
PC_R4_OVL(st06, St06_clear_approach_marker_bit, PLACEHOLDER)
PC_R4_OVL(st06, Stg_init_contact_approach, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_contact_approach, PLACEHOLDER)
PC_R4_OVL(st06, St06_wait_anim_then_start_path_return, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_saved_path_return, PLACEHOLDER)
PC_R4_OVL(st06, St06_free_contact_actor_and_key_off_12, PLACEHOLDER)
PC_R4_OVL(st06, St06_advance_mode_with_sound_FF, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_contact_approach, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_child_scale_matrix, PLACEHOLDER)
PC_R4_OVL(st06, Stg_child_refresh_or_release, PLACEHOLDER)
PC_R4_OVL(st06, St06_defer_record_10C_free_0A0C, PLACEHOLDER)
PC_R4_OVL(st06, St06_defer_record_10C_free_0890, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_child_scale_matrix, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_bouncing_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_bouncing_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_actor_three_bounces, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_bouncing_actor_rise, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_follow_lead_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_jitter_at_lead_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_timed_actor_forward_motion, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_actor_animation_5248, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_actor_animation_55C8, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_forward_motion_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_forward_motion_launch, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_actor_forward_motion, PLACEHOLDER)
PC_R4_OVL(st06, St06_set_accel_and_enter_mode_4, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_forward_motion_and_place_follower, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scene_effect_model, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_table_cue_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_anim_1_select_table_0, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_anim_1_select_table_1, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_anim_2_table_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_anim_3_table_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_anim_4_select_table_8_stop_tick, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_anim_5_table_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_anim_6_table_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_place_actor_and_select_table_C, PLACEHOLDER)
PC_R4_OVL(st06, St06_place_actor_and_step_anim_7_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_anim_8_once, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_anim_9_table_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_scripted_actor_orbit, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_tab_actor_and_slide_x, PLACEHOLDER)
PC_R4_OVL(st06, St06_place_actor_and_step_anim_C_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_anim_0D_once, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_anim_10_select_table_0, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_anim_11_table_cues, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_anim_F_once, PLACEHOLDER)
PC_R4_OVL(st06, St06_table_cue_actor_update, PLACEHOLDER)

// Stage overlay 0x05: the actors downtown's cut scenes move: cue actors that
// play a few clips and signal the scene, an offset actor that blinks, plays a
// clip or walks to its waypoint, a mode object that turns body then head to
// the player, a vertical actor that sinks into view, tilts and rises away on
// the scene's sub-cues, and a talking actor that walks, talks or spins.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/offset_actor.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {
using namespace stg::foe;

// Runs five separate kinds of cut-scene actor. Each is entered once a frame and picks a routine
// from a stage table by the mode byte in its record; state, step and sub-step bytes then track
// progress inside that routine. Routines mostly request a clip or change a few fields, and the
// frame routine around them turns a changed request into a new clip. The actors meet the scene
// through the scene work block, whose byte 7 is written here and whose sub-cue and frame count are
// read, and through numbered flags set when a walk or clip is over.
constexpr Ps1Address kCueModes = 0x80130AF0;
constexpr Ps1Address kOffsetModes = 0x80130AFC;
constexpr OffsetActorTables kOffsetActor{.states = 0x80130B08, .collision = 0x80130B18};
constexpr Ps1Address kWaypoints = 0x80130B24;
constexpr Ps1Address kModeObjectModes = 0x80131320, kModeObjectStates = 0x8013132C;
constexpr Ps1Address kVerticalModes = 0x80131344, kTalkerModes = 0x80131358;
constexpr Ps1Address kJointSlot2 = 0x1F800130;  // x, y, z angles of joint rotation slot 2

constexpr u32 kCount = 0x0C, kPart = 0x110, kTurnLimit = 0x64;
constexpr u32 kOwnFlags = 0x368, kRandom = 0x36A, kTimer = 0x36C, kHeadYaw = 0x372;
constexpr u32 kTalkFlags = 0x348, kTalkRandom = 0x34A, kTalkCounter = 0x34C;
// The vertical actor's work block (at +0x348).
constexpr u32 kVFrames = 0x00, kVSpeed = 0x04, kVTilt = 0x08, kVTiltStep = 0x0A, kVTiltCount = 0x0C;

// The arrival flag is offset by the actor's subtype, so subtypes 0-4 use 1562-1566; subtype 5
// would land on the clip flag.
constexpr u32 kFlagArrived = 1562, kFlagClipDone = 1567;
constexpr i32 kSoundStep = 215, kSoundJump = 218;

void want(Ps1Address r, i32 clip) { set_b(r, 0xAC, clip); }
void start(Ps1Address r, i32 clip) { func_800322A8(r, clip, 0); }
void advance(Ps1Address r) { func_80032488(r); }
bool ended(Ps1Address r) { return (b(r, 0xA7) & 0x80) != 0; }
void next_mode(Ps1Address r) { set_b(r, kRecMode, b(r, kRecMode) + 1); }
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void looks(Ps1Address r) {
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 0x200;
  a.colour = 0x4210;
}
// What every frame routine of these actors begins with: the pose and clip of
// the frame before, the neutral colour and the frame's random number.
void frame_start(Ps1Address r, u32 random_at) {
  stg::save_previous_pose(r);
  // The request is copied before the mode or state routine runs, so a later difference between
  // +0xAC and +0xAD means that a new clip was asked for in this frame.
  set_b(r, 0xAD, b(r, 0xAC));
  ps1_rec<ActorRecord>(r).colour = 0x4210;
  ps1_w16(r + random_at, c_u16(psyq_rand()));
}
void shadow(Ps1Address r) {
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
}
// Returns the value after the decrement, and callers differ in their test: a timer of 10 tested
// for below 0 fires on the eleventh call, one of 40 tested for 0 on the fortieth.
i16 count_down(Ps1Address r, u32 off) {
  set_h(r, off, h(r, off) - 1);
  return h(r, off);
}
// Height is held twice, as whole units and as 16.16, and both must be moved or they disagree.
void add_y(Ps1Address r, i32 dy16, i32 dyfx) {
  set_h(r, 0x16, h(r, 0x16) + dy16);
  ps1_store<i32>(r + 0x20, c_add(ps1_load<i32>(r + 0x20), dyfx));
}
// The tilt into joint slot 2's x angle, then the pose.
void tilted_pose(Ps1Address r, Ps1Address v) {
  Actor_anim_step_pose(r);
  ps1_store<i16>(kJointSlot2, h(v, kVTilt));
  Actor_pose_build_yaw(r);
}
// The tilt step grows by 20 on every fourth frame of the tilt.
void tilt_tick(Ps1Address v) {
  // The count is raised before the test, so steps of 14 are added four times, then 34 four times,
  // and so on. Six such groups add 4 * (14 + 34 + 54 + 74 + 94 + 114) = 1536, exactly 0x600, in 24
  // frames.
  ps1_w16(v + kVTiltCount, c_u16(uh(v, kVTiltCount) + 1));
  if ((uh(v, kVTiltCount) & 3) == 0) set_h(v, kVTiltStep, h(v, kVTiltStep) + 20);
}
u8 sub_cue(Ps1Address scene) { return ps1_r8(scene + 9); }
u32 cue_frames(Ps1Address scene) { return ps1_r32(scene + 0x10); }

}  // namespace

// The cue actor.

i32 St05_scene_cue_actor_run(Ps1Address r) {
  stg::save_previous_pose(r);
  return stg::call({kCueModes, 1}, b(r, kRecMode), r, "cue actor mode table");
}
PC_R4_OVL(st05, St05_scene_cue_actor_run, 0x8010B814)

i32 St05_play_anim_C_on_ground_once(Ps1Address r) {
  if (state(r) == 0) {
    or_b(r, 0, 2);
    func_8002F9C4(r, 0);
    set_b(r, kCount, 0);
    looks(r);
    set_w(r, 0x78, 0);
    const i32 g = func_80048E6C(r);
    add_y(r, g, c_sll(g, 16));
    // Saved again because the copy taken before this routine still holds the height from before
    // the move to the ground.
    stg::save_previous_pose(r);
    start(r, 12);
    set_b(r, kRecState, 1);
    return 0;
  }
  if (b(r, 0xA7) == 0xFF) {
    next_mode(r);
    set_b(r, kRecState, 0);
  }
  advance(r);
  return 0;
}
PC_R4_OVL(st05, St05_play_anim_C_on_ground_once, 0x8010B8B0)

i32 St05_step_actor_animation_pair(Ps1Address r) {
  switch (state(r)) {
    case 0:
      start(r, 13);
      set_b(r, kRecState, 1);
      break;
    case 1:
      if (b(r, 0xA7) == 0xFF) set_b(r, kRecState, 2);
      advance(r);
      break;
    case 2:
      start(r, 42);
      set_b(r, kRecState, 3);
      break;
    case 3:
      if (b(r, kCount) >= 31) {
        next_mode(r);
        set_b(r, kCount, 0);
        set_b(r, kRecState, 0);
      } else {
        set_b(r, kCount, b(r, kCount) + 1);
      }
      advance(r);
      break;
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_actor_animation_pair, 0x8010B9E4)

i32 St05_step_actor_cue_scene_3_then_free(Ps1Address r) {
  switch (state(r)) {
    case 0: {
      func_800322A8(r, 42, 7);  // the pose held at frame 7
      const u8 n = b(r, kCount);
      set_b(r, kCount, n + 1);
      if (n == 2) ps1_w8(kSceneWorkAddr + 7, 3);
      if (n == 14) set_b(r, kRecState, 1);
      break;
    }
    case 1:
      start(r, 14);
      set_b(r, kRecState, 2);
      break;
    case 2:
      if (b(r, 0xA7) == 0xFF) func_80031824(r);
      advance(r);
      break;
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_actor_cue_scene_3_then_free, 0x8010BAD0)

// The offset actor.

i32 St05_dispatch_offset_actor(Ps1Address r) {
  return stg::call({kOffsetModes, 1}, b(r, kRecMode), r, "offset actor mode table");
}
PC_R4_OVL(st05, St05_dispatch_offset_actor, 0x8010BBC0)

i32 St05_offset_actor_frame_update(Ps1Address r) {
  offset_actor_frame(r, kOffsetActor);
  return 0;
}
PC_R4_OVL(st05, St05_offset_actor_frame_update, 0x8010BD0C)

i32 St05_init_offset_actor(Ps1Address r) {
  offset_actor_init(r, kOffsetActor);
  return 0;
}
PC_R4_OVL(st05, St05_init_offset_actor, 0x8010BBFC)

i32 St05_defer_record_3C0_free_BE44(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st05, St05_defer_record_3C0_free_BE44, 0x8010BE44)

i32 St05_step_actor_animation_timer(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_b(r, kPart, 9);
      want(r, 0);
      set_h(r, kTimer, 10);
      break;
    case 1:
      if (count_down(r, kTimer) < 0) {
        set_b(r, kPart, 10);
        set_h(r, kTimer, 5);
        set_step(r, 2);
      }
      break;
    case 2:
      if (count_down(r, kTimer) < 0) {
        set_b(r, kPart, 9);
        set_step(r, 1);
        set_h(r, kTimer, (uh(r, kRandom) & 63) + 16);
      }
      break;
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_actor_animation_timer, 0x8010BE64)

i32 St05_step_offset_actor_animation_13(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    want(r, 19);
    set_b(r, kPart, 10);
  } else if (step(r) == 1 && ended(r)) {
    want(r, 0);
    set_b(r, kPart, 9);
    set_step(r, 2);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_offset_actor_animation_13, 0x8010BF3C)

i32 St05_step_offset_actor_animation_21(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    want(r, 33);
    sound_at(r, kSoundJump);
    set_b(r, kPart, 7);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_offset_actor_animation_21, 0x8010BFA4)

i32 St05_step_flag_waypoint_walk(Ps1Address r) {
  // A waypoint row is 8 bytes: a point of three i16 values, then the turn limit. The row's address
  // can therefore be passed directly as the point to turn to.
  const Ps1Address row = kWaypoints + 8 * b(r, kRecSubtype);
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      want(r, 2);
      set_h(r, 0x44, 128);
      set_b(r, kPart, 9);
      set_h(r, kTimer, 10);
      set_h(r, kTurnLimit, h(row, 6));
      break;
    case 1: {
      // Blinks as the standing routine does, but with shorter gaps, a timer of 16 to 47.
      if (count_down(r, kTimer) < 0) {
        if (b(r, kPart) == 9) {
          set_b(r, kPart, 10);
          set_h(r, kTimer, 5);
        } else {
          set_b(r, kPart, 9);
          set_h(r, kTimer, (uh(r, kRandom) & 31) + 16);
        }
      }
      if (b(r, 0x8C) != 0) sound_at(r, kSoundStep);
      // Turning comes before moving, so the step already follows the new heading.
      set_yaw(r, yaw(r) + func_80031BEC(r + 0x14, row, yaw(r), h(r, kTurnLimit)));
      func_8002FEA4(r, h(r, 0x44), h(r, 0x46), h(r, 0x48));
      const i32 dx = c_sub(h(row, 0), h(r, 0x14)), dz = c_sub(h(row, 4), h(r, 0x18));
      // Arrival means within about 45 units: 45 squared is 2025, 46 squared is 2116.
      if (c_add(c_mul(dx, dx), c_mul(dz, dz)) < 2048) {
        set_step(r, 2);
        want(r, 0);
        set_h(r, 0x44, 0);
        set_flag(kFlagArrived + b(r, kRecSubtype));
      }
      break;
    }
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_flag_waypoint_walk, 0x8010BFF8)

// The mode object.

i32 St05_dispatch_mode_object(Ps1Address r) {
  return stg::call({kModeObjectModes, 1}, b(r, kRecMode), r, "mode object mode table");
}
PC_R4_OVL(st05, St05_dispatch_mode_object, 0x8010FE10)

i32 St05_update_mode_object(Ps1Address r) {
  frame_start(r, kRandom);
  stg::call({kModeObjectStates, 1}, state(r), r, "mode object state table");
  // Bit 0 asks for release. The step bytes are cleared along with it, and the rest of the frame
  // still runs.
  if (uh(r, kOwnFlags) & 1) {
    func_80031824(r);
    clr_uh(r, kOwnFlags, 1);
    set_step(r, 0);
    set_b(r, kRecSubStep, 0);
  }
  if (b(r, 0xAC) != b(r, 0xAD))
    Actor_anim_select_no_yaw_pose(r, b(r, 0xAC), 0);
  else
    Actor_anim_step_pose(r);
  // Replaces the clip's own y angle for the joint, so it has to follow the clip step and precede
  // the pose build.
  ps1_store<i16>(kJointSlot2 + 2, h(r, kHeadYaw));
  Actor_pose_build_yaw(r);
  shadow(r);
  func_80051B68(r, 1, -1, 0);
  return 0;
}
PC_R4_OVL(st05, St05_update_mode_object, 0x8010FF58)

i32 St05_init_mode_object(Ps1Address r) {
  or_b(r, 0, 2);
  func_8002F9C4(r, b(r, kRecSubtype) != 0 ? r + kRecSubtype : 0);
  std::memset(ps1_to_host(r + 0x44), 0, 8);
  // Only the x and z angles are cleared; the yaw at +0x56 is kept as the facing.
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  looks(r);
  ps1_w16(r + kOwnFlags, 0);
  set_h(r, 0x6E, 0);
  set_w(r, kTimer, 0);
  const i16 head[4] = {0, -3580, 0, 400};
  for (u32 i = 0; i < 4; ++i) set_h(r, kHeadYaw + 2 * i, head[i]);
  set_w(r, 0xB0, 0);
  set_w(r, 0x78, 0);
  set_w(r, 0x10, 0);
  set_b(r, kRecMode, 1);
  enter(r, 0);
  start(r, 2);
  // Runs the first frame at once, after mode, state and clip are set, so the object has a built
  // pose before its next turn.
  St05_update_mode_object(r);
  return 0;
}
PC_R4_OVL(st05, St05_init_mode_object, 0x8010FE4C)

i32 St05_defer_record_3C0_free_00BC(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st05, St05_defer_record_3C0_free_00BC, 0x801100BC)

i32 Stg_run_turn_countdown(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      want(r, 1);
      set_h(r, kTurnLimit, 32);
      set_h(r, kTimer, 40);
      break;
    case 1:
      set_yaw(r, yaw(r) + func_80031BEC(r + 0x14, kPlayerPos, yaw(r), h(r, kTurnLimit)));
      if (count_down(r, kTimer) == 0) set_step(r, 2);
      break;
    case 2:
      want(r, 0);
      set_step(r, 3);
      set_h(r, kTimer, 20);
      break;
    case 3: {
      // The head turns until body and head together face the player.
      const i32 d = func_80031BEC(r + 0x14, kPlayerPos, c_angle(yaw(r) + h(r, kHeadYaw)), h(r, kTurnLimit));
      set_h(r, kHeadYaw, h(r, kHeadYaw) + d);
      if (count_down(r, kTimer) == 0) set_step(r, 4);
      break;
    }
  }
  return 0;
}
PC_R4_OVL(st05, Stg_run_turn_countdown, 0x80110214)

i32 St05_step_raid_actor_animation_11(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    want(r, 17);
  } else if (step(r) == 1 && ended(r)) {
    set_step(r, 2);
    want(r, 0);
    set_flag(kFlagClipDone);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_raid_actor_animation_11, 0x80110154)

i32 St05_step_raid_actor_animation_12(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    want(r, 18);
  } else if (step(r) == 1 && ended(r)) {
    set_step(r, 2);
    want(r, 0);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_raid_actor_animation_12, 0x801101C0)

i32 St05_step_raid_actor_animation_13(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    want(r, 19);
  } else if (step(r) == 1 && ended(r)) {
    enter(r, 4);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_raid_actor_animation_13, 0x801100FC)

// The vertical actor: its mode routines take the record, SceneWork and its work block.

i32 St05_update_objcall_counter_object(Ps1Address r) {
  stg::save_previous_pose(r);
  game_table_fn<i32(Ps1Address, Ps1Address, Ps1Address)>(kVerticalModes, b(r, kRecMode), "vertical actor mode table")(
      r, kSceneWorkAddr, r + 0x348);
  func_8002C8CC(r, 256, 512, 0);
  return 0;
}
PC_R4_OVL(st05, St05_update_objcall_counter_object, 0x801103D8)

i32 St05_init_scene_actor_vertical_motion(Ps1Address r, Ps1Address, Ps1Address v) {
  or_b(r, 0, 2);
  func_8002F9C4(r, 0);
  set_w(r, 0x78, 0);
  looks(r);
  // Starts 1216 units above the ground; y grows downward.
  put_on_ground(r, c_sub(c_add(h(r, 0x16), func_80048E6C(r)), 1216));
  set_w(v, kVSpeed, 0x88000);
  ps1_w16(v + kVFrames, 0);
  start(r, 0);
  next_mode(r);
  return 0;
}
PC_R4_OVL(st05, St05_init_scene_actor_vertical_motion, 0x8011049C)

i32 St05_step_scene_actor_vertical_coast(Ps1Address r, Ps1Address scene, Ps1Address v) {
  const i32 speed = static_cast<i32>(w(v, kVSpeed));
  if (speed > 0x8000) {
    // QUIRK: the i16 y moves by the speed's whole units and the 16.16 y by
    // the whole speed, so the two drift apart; the pose follows the i16 one.
    add_y(r, c_sra(speed, 16), speed);
    if (uh(v, kVFrames) == 15) {
      set_w(v, kVSpeed, static_cast<u32>(speed - 0x8000));
      ps1_w16(v + kVFrames, 0);
    } else {
      ps1_w16(v + kVFrames, c_u16(uh(v, kVFrames) + 1));
    }
  } else if (sub_cue(scene) == 4 && cue_frames(scene) > 120) {
    // One 32-bit write fills two neighbouring i16 fields: tilt 0 in the low half and tilt step 14
    // in the high half.
    set_w(v, kVTilt, 0xE0000);
    ps1_w16(v + kVTiltCount, 0);
    next_mode(r);
  }
  advance(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_actor_vertical_coast, 0x80110550)

i32 St05_step_scene_actor_counter_rise(Ps1Address r, Ps1Address scene, Ps1Address v) {
  if (ps1_r8(scene + 7) == 0) {
    if (h(v, kVTilt) <= 0x5FF) {
      set_h(v, kVTilt, h(v, kVTilt) + h(v, kVTiltStep));
      tilt_tick(v);
    } else {
      // Sets the tilt to 0x600 and the step back to 14, so the way down can repeat the same
      // 24-frame curve.
      set_w(v, kVTilt, 0xE0600);
      ps1_w16(v + kVTiltCount, 0);
      ps1_w8(scene + 7, 1);
    }
  }
  if (sub_cue(scene) == 6 && cue_frames(scene) > 10) next_mode(r);
  tilted_pose(r, v);
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_actor_counter_rise, 0x8011061C)

i32 St05_step_scene_actor_counter_fall(Ps1Address r, Ps1Address scene, Ps1Address v) {
  if (h(v, kVTilt) > 0) {
    set_h(v, kVTilt, h(v, kVTilt) - h(v, kVTiltStep));
    tilt_tick(v);
  } else {
    set_h(v, kVTilt, 0);
  }
  if (sub_cue(scene) == 6 && cue_frames(scene) > 50) {
    set_w(v, kVSpeed, 0x10000);
    ps1_w16(v + kVFrames, 0);
    next_mode(r);
  }
  tilted_pose(r, v);
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_actor_counter_fall, 0x8011070C)

i32 St05_step_vertical_accelerate(Ps1Address r, Ps1Address, Ps1Address v) {
  const i32 speed = static_cast<i32>(w(v, kVSpeed));
  add_y(r, -c_sra(speed, 16), -speed);
  if (uh(v, kVFrames) == 4) {
    set_w(v, kVSpeed, static_cast<u32>(c_add(speed, 0x8000)));
    ps1_w16(v + kVFrames, 0);
  } else {
    ps1_w16(v + kVFrames, c_u16(uh(v, kVFrames) + 1));
  }
  advance(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_vertical_accelerate, 0x801107D8)

// The talking actor.

i32 St05_update_objcall_mode_object(Ps1Address r) {
  frame_start(r, kTalkRandom);
  stg::call({kTalkerModes, 1}, b(r, kRecMode), r, "talking actor mode table");
  if (b(r, 0xAC) != b(r, 0xAD))
    start(r, b(r, 0xAC));
  else if (uh(r, kTalkFlags) & 1)
    advance(r);
  else
    func_800322A8(r, b(r, 0xAC), b(r, 0xA4));  // the pose held
  func_8002C8CC(r, 48, 512, 0);
  return 0;
}
PC_R4_OVL(st05, St05_update_objcall_mode_object, 0x80110850)

i32 St05_init_mode_actor_anim_9(Ps1Address r) {
  or_b(r, 0, 2);
  set_b(r, 2, 0);  // the model of kind 0
  func_8002F9C4(r, 0);
  // The kind byte is changed to 0 just for the model set-up and has to be 12 again afterwards.
  set_b(r, 2, 12);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  ps1_w16(r + kTalkFlags, 1);
  set_h(r, 0x15C, 512);
  set_h(r, 0x158, 512);
  set_h(r, 0x15A, 512);
  set_h(r, kTurnLimit, 0);
  set_h(r, kTalkCounter, 0);
  start(r, 9);
  next_mode(r);
  return 0;
}
PC_R4_OVL(st05, St05_init_mode_actor_anim_9, 0x80110970)

i32 func_80110A00(Ps1Address r) {
  const u8 action = step(r);
  if (b(r, kRecSubStep) == 0) {
    set_b(r, kRecSubStep, 1);
    set_h(r, kTalkCounter, 0);
    if (action == 0) {
      want(r, 9);
      set_h(r, 0x44, 192);
      set_b(r, kPart, 7);
      func_8002FEA4(r, 192, 0, 0);
    } else if (action == 1) {
      want(r, 0);
      set_b(r, kPart, 6);
      set_h(r, 0x44, 0);
    } else if (action == 2) {
      want(r, 9);
      set_b(r, kPart, 7);
    }
    return 0;
  }
  set_h(r, kTalkCounter, h(r, kTalkCounter) + 1);
  const i16 n = h(r, kTalkCounter);
  if (action == 0) {
    func_8002FEA4(r, h(r, 0x44), 0, 0);
  } else if (action == 1) {
    // Shows part 7 during counts 4-8 and 14-18 and part 6 otherwise, then stays on 6.
    if (n == 4 || n == 14) set_b(r, kPart, 7);
    if (n == 9 || n == 19) set_b(r, kPart, 6);
  } else if (action == 2) {
    // At 256 units a call, a full turn of 4096 takes 16 calls.
    set_yaw(r, yaw(r) + 256);
  }
  return 0;
}
PC_R4_OVL(st05, func_80110A00, 0x80110A00)

i32 St05_defer_class40_free_0B78(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
PC_R4_OVL(st05, St05_defer_class40_free_0B78, 0x80110B78)

}  // namespace st05

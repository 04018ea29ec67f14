// Stage overlay 0x00: the actors of the ruin's cut scenes. Three of them act
// for the player (they write his position every frame); each runs a state
// table whose routines are step lists of small steps (start a clip, wait for
// an animation frame, move, count down), and the sprite tracks that change a
// model's texture cells on the scene's cues.
#include "game/render/model_core.h"
#include "game/stage/framework/scene_actors.h"

#include "game/stages/st00/ruin_fx.h"

namespace st00 {
namespace {

// Actor fields of the scene actors.
constexpr u32 kHold = 0x0C, kTimer = 0x0D, kVariant = 0x0E;
// The 16.16 position starts at 0x1C, so kFix, the whole vector, and kFixX, its first axis, are the
// same offset. Steps move these words, and round derives the position at 0x14 from them.
constexpr u32 kFix = 0x1C, kFixX = 0x1C, kFixY = 0x20, kFixZ = 0x24;
// kFrameAt holds an address and not a number: the current frame is the byte it points to.
constexpr u32 kYaw = 0x56, kProbe = 0x78, kModel = 0x88, kFrameAt = 0x98, kClip = 0xAC;
// Scale is three halfwords at 0x158, 0x15A and 0x15C, so the colour follows directly after it.
constexpr u32 kScale = 0x158, kColour = 0x15E;
constexpr u32 kPlayerPos = 0x14, kPlayerPrevPos = 0x2C;
// One whole unit in 16.16; multiples and halves of it below are speeds per frame.
constexpr i32 kUnit = 0x10000;

// Each table is indexed by the state byte, and a state's routine may in turn pick a step routine
// by the step byte.
constexpr Ps1Address kPublishedStates = 0x8011C4DC, kTintedStates = 0x8011C72C, kTrackedStates = 0x8011C7DC,
                     kFixedStates = 0x8011C7FC, kShadowStates = 0x8011C80C;

// A sprite track's overlay words and what it copies.
struct SpriteTrack {
  // The cursor word holds the address of the current cell entry and count the frames spent on it.
  // The trigger word points at the next trigger row to wait for, while table is a fixed list of
  // sequence addresses.
  Ps1Address cursor, count, trigger, table;
  u32 rows;
};
// Tracks A and B have separate words, so one actor can run two sequences at different speeds.
constexpr SpriteTrack kSpriteA{0x80122478, 0x8012247C, 0x80122488, 0x8011C5CC, kCellPair10};
constexpr SpriteTrack kSpriteB{0x80122480, 0x80122484, 0x8012248C, 0x8011C5F4, kCellPair12};
// The second pair has its own words and tables, so its cursors do not disturb those of the first
// pair.
constexpr SpriteTrack kSpriteAltA{0x80122490, 0x80122494, 0x801224A0, 0x8011C784, kCellPair10};
constexpr SpriteTrack kSpriteAltB{0x80122498, 0x8012249C, 0x801224A4, 0x8011C790, kCellPair12};
// Read positions for the published actor's triggers. They are set at its set-up and consumed
// through Stg_step_sequence_triggers_ab.
constexpr Ps1Address kSequenceTriggerA = 0x80122470, kSequenceTriggerB = 0x80122474;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
// The value is cut to a byte, so 0 - 1 is stored as 255.
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
// Goes through the pointer on each call, so after a clip is started it reads whatever frame the
// pointer then gives.
u8 frame(Ps1Address r) { return ps1_r8(ps1_r32(r + kFrameAt)); }
// An exact match and not "reached or passed", so the step has to be run on a frame that shows this
// number.
bool at(Ps1Address r, u32 f) { return frame(r) == f; }
// The new step is used the next time the table is run. If the last step called this, the index
// would move past its list.
void next(Ps1Address r) { wb(r, kRecStep, rb(r, kRecStep) + 1); }
// Lets one routine serve both as the start and as the rest of a state, acting only while the step
// is still 0.
bool first_step(Ps1Address r) { return rb(r, kRecStep) == 0; }
// Leaves the clip byte alone. Use clip when that byte should match the running animation.
void start(Ps1Address r, i32 clip) { func_800322A8(r, clip, 0); }
// The clip byte written and the clip started from its first frame.
void clip(Ps1Address r, i32 n) {
  wb(r, kClip, n);
  start(r, n);
}
void advance(Ps1Address r) { func_80032488(r); }
// Turns the 16.16 position into the one at 0x14 that the player copy uses. Moves made with
// move_fix do not show there until this has run.
void round(Ps1Address r) { func_80030150(r + kFix, r + 0x14); }
void move_fix(Ps1Address r, u32 off, i32 d) { ps1_store<i32>(r + off, c_add(ps1_load<i32>(r + off), d)); }
void set_fix(Ps1Address r, u32 off, i32 v) { ps1_store<i32>(r + off, v); }
// A negative amount moves the actor backwards, which the receding steps use.
void forward(Ps1Address r, i32 a) { func_8002FEA4(r, a, 0, 0); }
void shadow(Ps1Address r, i32 s, i32 t) { func_8002C8CC(r, s, t, 0); }
void sound(i32 id) { Sound_queue_command(id, 0, 100); }
// A timer byte counted down; whether it was 1.
bool count_down(Ps1Address r, u32 off) {
  // Set to 30, this returns true on the 30th call and leaves 0. A call on 0 wraps to 255, so the
  // byte must be set before the counting step begins.
  const u8 was = rb(r, off);
  wb(r, off, was - 1);
  return was == 1;
}

// Slots are 4-byte addresses from 0x24 of the scene work, so slot 16 is at 0x64; 0 means empty.
Ps1Address scene_slot(u32 n) { return ps1_r32(kSceneWorkAddr + 0x24 + 4 * n); }
// A scene slot's record to a state with its step 0; skipped when the slot is empty.
void slot_state_step(u32 n, u8 state) {
  // One halfword write covers both bytes: on the little-endian console the state goes to the low
  // byte and 0 to the step after it.
  if (const Ps1Address s = scene_slot(n)) ps1_w16(s + kRecState, state);
}
// Only the state byte changes here. The step keeps its value, so use slot_state_step where the new
// state has to begin at step 0.
void slot_state(u32 n, u8 state) {
  if (const Ps1Address s = scene_slot(n)) ps1_w8(s + kRecState, state);
}

void scale_512(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + kScale + 2 * a, 512);
}
void scale_and_colour(Ps1Address r, u16 colour) {
  scale_512(r);
  ps1_w16(r + kColour, colour);
}
// Sets bit 1 of the first byte and keeps the others, then binds with selector 0.
void bind_shown(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  func_8002F9C4(r, 0);
}
// Shared by the two set-ups that need it. Byte 0x128 is also written by cue handlers of the
// ruin-exit scene.
void slot_bytes(Ps1Address r) {
  wb(r, 0x10B, 255);
  wb(r, 0x107, 255);
  wb(r, 0x103, 0);
  wb(r, 0x128, 13);
}

// The player's two position blocks (8 bytes, x, y, z and the word after).
void copy_pos(Ps1Address from, Ps1Address to) {
  // Two words move x, y, z and the halfword after them in one go.
  ps1_w32(to, ps1_r32(from));
  ps1_w32(to + 4, ps1_r32(from + 4));
}

// Shows the entry under the cursor: its first byte is the cell number, which becomes the offset
// added while the model's rows are copied. The count goes back to 0 so the entry gets its own
// time.
void apply(Ps1Address r, const SpriteTrack& t) {
  ps1_w16(t.count, 0);
  const u32 delta = Math_pack_divmod_scaled(ps1_r8(ps1_r32(t.cursor)), 42, 51, 6);
  Model_rows_copy_with_delta(ps1_r32(r + kModel), t.rows, static_cast<i32>(delta));
}
void start_track(Ps1Address r, i32 index, const SpriteTrack& t) {
  // The table holds 4-byte addresses, so index 2 reads the sequence address at table + 8.
  ps1_w32(t.cursor, ps1_r32(c_add(t.table, 4 * index)));
  apply(r, t);
}
// Signed on purpose: zero or less marks a jump entry and not a time.
i16 duration(Ps1Address entry) { return ps1_load<i16>(entry + 2); }
// MENDED: a track never started (cursor 0) would read its entries from
// console address 0; it steps nothing until a trigger starts it.
void step_track(Ps1Address r, const SpriteTrack& t) {
  const Ps1Address cursor = ps1_r32(t.cursor);
  if (cursor == 0) return;
  const u16 count = c_u16(ps1_r16(t.count) + 1);
  ps1_w16(t.count, count);
  // Compared for equality after the count goes up. An entry of duration 3 is replaced on the third
  // step after it was applied.
  if (static_cast<i16>(count) != duration(cursor)) return;
  const Ps1Address next = cursor + kCellEntryBytes;
  const i16 d = duration(next);
  // A jump is counted in entries from the jump entry itself. After three cells, -3 returns to the
  // first and loops, -1 goes back to the last cell, and 0 leaves the cursor on the jump entry.
  ps1_w32(t.cursor, d <= 0 ? c_add(next, c_mul(d, kCellEntryBytes)) : next);
  apply(r, t);
}
void trigger_track(Ps1Address r, const SpriteTrack& t) {
  const Ps1Address row = ps1_r32(t.trigger);
  // 0xFF in the first byte ends the list, and the pointer then stays there.
  if (ps1_r8(row) == 0xFF) return;
  const auto& tr = ps1_rec<SceneTriggerRow>(row);
  // Cue pair and frame must both match exactly. Only the current row is looked at, so rows must be
  // in the order the scene reaches them; one that never matches holds back all rows after it.
  if (tr.cue != ps1_load<i16>(kSceneCuePair) || tr.frame != ps1_r32(kSceneFramesInSubCue)) return;
  start_track(r, tr.index, t);
  // Moving past the row keeps it from firing twice and makes the next row the one to wait for.
  ps1_w32(t.trigger, row + sizeof(SceneTriggerRow));
}

// A step list with the sound its walk makes on chosen frames.
template <class Pred>
i32 steps_with_sound(Ps1Address r, Ps1Address table, i32 id, Pred on) {
  // The step runs first, so the sound test sees the frame as the step left it, including a clip it
  // has just started.
  run_by(table, kRecStep, r, "scene actor step table");
  if (on(frame(r))) sound(id);
  return 0;
}

// The frame routine of an actor that acts for the player.
template <class Body>
i32 publish(Ps1Address r, Body body) {
  // The actor's position goes to the player's previous position before the body runs and to his
  // current one after it. The two then differ by this frame's move, and the order must be kept for
  // that.
  copy_pos(r + 0x14, kPlayerRecordAddr + kPlayerPrevPos);
  body();
  copy_pos(r + 0x14, kPlayerRecordAddr + kPlayerPos);
  return 0;
}

}  // namespace

// Frame routines.
i32 St00_step_scene_actor_and_publish_position(Ps1Address r) {
  // The first frame only sets the actor up. An early return leaves the lambda and not publish, so
  // the position is still written on that frame.
  return publish(r, [r] {
    if (rb(r, kRecMode) == 0) {
      St00_init_published_scene_actor(r);
      return;
    }
    St00_step_published_scene_actor_mode(r);
    Stg_step_sequence_triggers_ab(r);
  });
}
PC_R4_OVL(st00, St00_step_scene_actor_and_publish_position, 0x8010D824)

// The fade-in actor brightens a step every fourth frame while its sub-step is 1.
i32 St00_step_scene_actor_fade_in_and_publish_position(Ps1Address r) {
  return publish(r, [r] {
    if (rb(r, kRecMode) == 0) {
      St00_init_actor_trigger_cursors(r);
      return;
    }
    St00_step_tinted_scene_actor_mode(r);
    Stg_step_sequence_triggers_sprite(r);
    if (rb(r, kRecSubStep) != 1) return;
    // The timer passes 0, 1 and 2 and acts on 3, which makes one step every four frames.
    if (rb(r, kTimer) != 3) {
      wb(r, kTimer, rb(r, kTimer) + 1);
      return;
    }
    wb(r, kTimer, 0);
    // 0x421 adds 1 to each of the three five-bit fields. From 0x2108 to 0x4210 takes 8 steps, or
    // 32 frames.
    const u16 c = c_u16(ps1_r16(r + kColour) + 0x421);
    ps1_w16(r + kColour, c);
    // The test is for equality, so the start colour must be a whole number of steps below 0x4210
    // or the fade would run past it.
    if (c == 0x4210) wb(r, kRecSubStep, 0);
  });
}
PC_R4_OVL(st00, St00_step_scene_actor_fade_in_and_publish_position, 0x8010E500)

i32 St00_step_scene_actor_and_track_position(Ps1Address r) {
  return publish(r, [r] {
    if (rb(r, kRecMode) == 0)
      St00_init_tracked_scene_actor(r);
    else
      St00_step_tracked_scene_actor_mode(r);
    // Runs on the set-up frame too, unlike the other two frame routines, so a trigger on the
    // scene's first frame is not missed. Set-up has by then written the trigger pointers.
    Stg_step_sequence_triggers_sprite_alt(r);
  });
}
PC_R4_OVL(st00, St00_step_scene_actor_and_track_position, 0x8010EC54)

// Set-ups.
i32 St00_init_published_scene_actor(Ps1Address r) {
  bind_shown(r);
  ps1_w16(r + kScale + 4, 512);
  ps1_w16(r + kYaw, 2213);
  ps1_w16(r + kScale, 512);
  ps1_w16(r + kScale + 2, 512);
  wb(r, kClip, 0);
  ps1_w32(r + kProbe, 0);
  start(r, 0);
  // The pointers must be set before the first trigger step, which comes on the next frame.
  ps1_w32(kSequenceTriggerA, 0x8011C338);
  ps1_w32(kSequenceTriggerB, 0x8011C3A4);
  // Leaves mode 0, so that set-up is done once.
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  return 0;
}
PC_R4_OVL(st00, St00_init_published_scene_actor, 0x8010C930)

i32 St00_init_actor_trigger_cursors(Ps1Address r) {
  bind_shown(r);
  // Uses start and not clip, so the clip byte is left as it was.
  start(r, 0);
  scale_512(r);
  ps1_w32(kSpriteA.trigger, 0x8011C630);
  ps1_w32(kSpriteB.trigger, 0x8011C684);
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  // Half of the final brightness; the fade adds the rest once a cue sets the sub-step to 1.
  ps1_w16(r + kColour, 0x2108);
  ps1_w32(r + kProbe, 0);
  return 0;
}
PC_R4_OVL(st00, St00_init_actor_trigger_cursors, 0x8010DBF0)

i32 St00_init_tracked_scene_actor(Ps1Address r) {
  bind_shown(r);
  ps1_w32(r + kProbe, 0);
  scale_and_colour(r, 0x4210);
  clip(r, 0);
  ps1_w32(kSpriteAltA.trigger, 0x8011C798);
  ps1_w32(kSpriteAltB.trigger, 0x8011C7B0);
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  return 0;
}
PC_R4_OVL(st00, St00_init_tracked_scene_actor, 0x8010E928)

i32 St00_init_fixed_pose_scene_actor(Ps1Address r) {
  // Binds without setting the shown bit that bind_shown would set, so the actor's visibility is
  // left as spawned or to a cue.
  func_8002F9C4(r, 0);
  // Whole units are scaled to 16.16, giving the position 512, -7169, 768. The position at 0x14
  // follows when the state step calls round.
  set_fix(r, kFixX, 512 * kUnit);
  set_fix(r, kFixY, -7169 * kUnit);
  set_fix(r, kFixZ, 768 * kUnit);
  start(r, 0);
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  slot_bytes(r);
  ps1_w32(r + kProbe, 0);
  // 0x14A5 is 5 in each five-bit field, darker than the 16 the other actors get.
  scale_and_colour(r, 0x14A5);
  return 0;
}
PC_R4_OVL(st00, St00_init_fixed_pose_scene_actor, 0x8010ECF0)

i32 Stg_init_or_step_object_c(Ps1Address r) {
  // Set-up and stepping never share a frame: the first call sets up and returns, and later calls
  // step.
  if (rb(r, kRecMode) == 0) return St00_init_fixed_pose_scene_actor(r);
  return St00_step_fixed_pose_scene_actor_mode(r);
}
PC_R4_OVL(st00, Stg_init_or_step_object_c, 0x8010F074)

i32 St00_init_actor_slot_flags(Ps1Address r) {
  bind_shown(r);
  ps1_w32(r + kProbe, 0);
  scale_and_colour(r, 0x4210);
  slot_bytes(r);
  clip(r, 0);
  wb(r, kRecMode, rb(r, kRecMode) + 1);
  return 0;
}
PC_R4_OVL(st00, St00_init_actor_slot_flags, 0x8010F0B4)

i32 Stg_init_or_step_object_d(Ps1Address r) {
  if (rb(r, kRecMode) == 0) return St00_init_actor_slot_flags(r);
  return St00_step_object_with_shadow(r);
}
PC_R4_OVL(st00, Stg_init_or_step_object_d, 0x8010F314)

// State steps.
i32 St00_step_published_scene_actor_mode(Ps1Address r) {
  // Order matters here: the state moves the 16.16 position, round passes it on, and only then is
  // the pose advanced, so the model is not drawn a frame behind its position.
  run_by(kPublishedStates, kRecState, r, "scene actor state table");
  round(r);
  // A nonzero hold freezes the animation while the state still runs, so a step can count the hold
  // down and let the clip go on.
  if (rb(r, kHold) == 0) advance(r);
  shadow(r, 50, 683);
  return 0;
}
PC_R4_OVL(st00, St00_step_published_scene_actor_mode, 0x8010D7A4)
i32 St00_step_tinted_scene_actor_mode(Ps1Address r) {
  // There is no round here. Steps of these states that move the 16.16 position call round
  // themselves.
  run_by(kTintedStates, kRecState, r, "scene actor state table");
  if (rb(r, kHold) != 0) {
    // A held actor still has its pose built each frame, without moving to the next frame, so it
    // follows changes to its position or yaw.
    Actor_anim_unpack_pose(r);
    Actor_pose_build_yaw(r);
  } else {
    advance(r);
  }
  shadow(r, 50, 683);
  return 0;
}
PC_R4_OVL(st00, St00_step_tinted_scene_actor_mode, 0x8010E474)
i32 St00_step_tracked_scene_actor_mode(Ps1Address r) {
  // Has no hold test, so this actor's animation advances on every frame.
  run_by(kTrackedStates, kRecState, r, "scene actor state table");
  round(r);
  advance(r);
  shadow(r, 50, 683);
  return 0;
}
PC_R4_OVL(st00, St00_step_tracked_scene_actor_mode, 0x8010EBE4)
i32 St00_step_fixed_pose_scene_actor_mode(Ps1Address r) {
  run_by(kFixedStates, kRecState, r, "scene actor state table");
  round(r);
  // Drawn before the animation advances, the reverse of the order in the three actors above.
  shadow(r, 400, 512);
  advance(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_fixed_pose_scene_actor_mode, 0x8010F004)
i32 St00_step_object_with_shadow(Ps1Address r) {
  // Rounds before the state runs, so a move made by the state appears on the next frame. The
  // animation is not advanced here because the states of this actor step and build their own pose.
  round(r);
  run_by(kShadowStates, kRecState, r, "scene actor state table");
  shadow(r, 400, 512);
  return 0;
}
PC_R4_OVL(st00, St00_step_object_with_shadow, 0x8010F2AC)

// Step lists.
i32 Stg_dispatch_state_f(Ps1Address r) { return run_by(0x8011C4C4, kRecStep, r, "scene actor step table"); }
PC_R4_OVL(st00, Stg_dispatch_state_f, 0x8010D768)
i32 Stg_dispatch_state_g(Ps1Address r) { return run_by(0x8011C6F4, kRecStep, r, "scene actor step table"); }
PC_R4_OVL(st00, Stg_dispatch_state_g, 0x8010DE68)
i32 Stg_dispatch_state_h(Ps1Address r) { return run_by(0x8011C70C, kRecStep, r, "scene actor step table"); }
PC_R4_OVL(st00, Stg_dispatch_state_h, 0x8010E20C)
i32 Stg_dispatch_state_i(Ps1Address r) { return run_by(0x8011C7C4, kRecStep, r, "scene actor step table"); }
PC_R4_OVL(st00, Stg_dispatch_state_i, 0x8010EBA8)
i32 Stg_dispatch_state_j(Ps1Address r) { return run_by(0x8011C7E4, kRecStep, r, "scene actor step table"); }
PC_R4_OVL(st00, Stg_dispatch_state_j, 0x8010EEA4)
i32 Stg_dispatch_state_k(Ps1Address r) { return run_by(0x8011C7F0, kRecStep, r, "scene actor step table"); }
PC_R4_OVL(st00, Stg_dispatch_state_k, 0x8010EF7C)
i32 St00_step_actor_z_walk_with_pose_sound(Ps1Address r) {
  // Sounds on frames 2 and 22 of the clip, whichever step is running.
  return steps_with_sound(r, 0x8011C474, 144, [](u8 f) { return f == 2 || f == 22; });
}
PC_R4_OVL(st00, St00_step_actor_z_walk_with_pose_sound, 0x8010CE40)
i32 St00_step_with_frame_sound(Ps1Address r) {
  // The mask drops bit 3, so frames 3 and 11 both match.
  return steps_with_sound(r, 0x8011C4BC, 145, [](u8 f) { return (f & 0xF7) == 3; });
}
PC_R4_OVL(st00, St00_step_with_frame_sound, 0x8010D5A4)
i32 St00_step_states_with_cue_sound(Ps1Address r) {
  // The mask drops bit 4, so frames 6 and 22 both match.
  return steps_with_sound(r, 0x8011C6EC, 144, [](u8 f) { return (f & 0xEF) == 6; });
}
PC_R4_OVL(st00, St00_step_states_with_cue_sound, 0x8010DD2C)

}  // namespace st00

namespace st00 {
// The table this overlay hands to the shared routine registered below.
inline constexpr stg::Table kRoundedSteps{0x8011C718, 1};
}  // namespace st00
PC_R4_OVL_REC(st00, Stg_scene_actor_run_states_round_pos_b, 0x8010E3A8, stg::Stg_scene_actor_run_states_round_pos,
              st00::kRoundedSteps)

// Step routines: at(r, f) is the wait for animation frame f.
namespace st00 {

// Guarded by the step, so later calls within the same state do not restart the clip.
i32 St00_start_anim_0(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 0);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_0, 0x8010C9C8)
i32 St00_start_anim_10(Ps1Address r) {
  clip(r, 16);
  wb(r, kVariant, 0);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_10, 0x8010CA18)
i32 St00_cue_slot3_actor_on_frame(Ps1Address r) {
  // Starts slot 3 from step 0 of state 1 while this actor plays on; the list itself moves on at
  // frame 61.
  if (at(r, 50)) slot_state_step(3, 1);
  if (at(r, 61)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_cue_slot3_actor_on_frame, 0x8010CA64)
i32 St00_wait_anim_frame_3D(Ps1Address r) {
  if (at(r, 61)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_wait_anim_frame_3D, 0x8010CACC)
i32 St00_start_anim_11(Ps1Address r) {
  clip(r, 17);
  wb(r, kVariant, 1);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_11, 0x8010CAFC)
i32 St00_wait_anim_frame_17_arm_timer_1E(Ps1Address r) {
  if (at(r, 23)) {
    next(r);
    // The hold is set in the same frame, before the state step tests it, so the pose stops at
    // once. It stays frozen for 30 frames and moves again when the count reaches 0.
    wb(r, kHold, 30);
  }
  return 0;
}
PC_R4_OVL(st00, St00_wait_anim_frame_17_arm_timer_1E, 0x8010CB4C)
i32 St00_count_down_f0C_then_next_state(Ps1Address r) {
  // Pairs with the step that set the hold. Reached with a hold of 0, the byte would wrap and
  // freeze the pose for 255 frames.
  if (count_down(r, kHold)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_count_down_f0C_then_next_state, 0x8010CB7C)
i32 St00_count_down_f0C_then_next_state_b(Ps1Address r) {
  if (count_down(r, kHold)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_count_down_f0C_then_next_state_b, 0x8010E2E8)
i32 St00_step_move_z_until_frame_2C(Ps1Address r) {
  // About 1.36 units a frame. The move comes before the test, so frame 44 moves the actor too.
  move_fix(r, kFixZ, 89367);
  if (at(r, 44)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_z_until_frame_2C, 0x8010CBB0)
i32 St00_start_anim_12_on_pose_3D(Ps1Address r) {
  if (at(r, 61)) {
    wb(r, kVariant, 2);
    clip(r, 18);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_12_on_pose_3D, 0x8010CBF4)
i32 St00_wait_anim_frame_20_arm_timer_1E(Ps1Address r) {
  if (at(r, 32)) {
    next(r);
    // Uses the timer byte and not the hold, so the animation keeps playing during the 30 frames.
    wb(r, kTimer, 30);
  }
  return 0;
}
PC_R4_OVL(st00, St00_wait_anim_frame_20_arm_timer_1E, 0x8010CC58)
i32 St00_countdown_reset_slot3_actor(Ps1Address r) {
  if (count_down(r, kTimer)) {
    // Sends slot 3 back to step 0 of state 0 on the frame this actor starts clip 19.
    slot_state_step(3, 0);
    clip(r, 19);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_countdown_reset_slot3_actor, 0x8010CC88)
i32 St00_start_anim_14_after_frame_2D(Ps1Address r) {
  if (at(r, 45)) {
    clip(r, 20);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_14_after_frame_2D, 0x8010CD04)
i32 St00_step_move_z_until_frame_3B(Ps1Address r) {
  move_fix(r, kFixZ, 3 * kUnit);
  if (at(r, 59)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_z_until_frame_3B, 0x8010CD60)
i32 St00_start_anim_15_before_move_z(Ps1Address r) {
  clip(r, 21);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_15_before_move_z, 0x8010CDE4)
i32 St00_step_actor_move_z(Ps1Address r) {
  // Does not call next, so the actor keeps moving until a cue gives it another state.
  move_fix(r, kFixZ, 5 * kUnit);
  return 0;
}
PC_R4_OVL(st00, St00_step_actor_move_z, 0x8010CE2C)
i32 St00_start_anim_16_once_a(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 22);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_16_once_a, 0x8010CEB8)
i32 St00_start_anim_17_and_set_f108_f114(Ps1Address r) {
  clip(r, 23);
  // The step moves on first, but the next routine is not run until the following frame.
  next(r);
  wb(r, 0x108, 20);
  wb(r, 0x114, 21);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_17_and_set_f108_f114, 0x8010CF0C)
i32 St00_step_pose_linked_actor_transition(Ps1Address r) {
  // At frame 120 the actor sets off slots 1 and 15 and hands the effect stored in slot 16 at the
  // intro's set-up to func_80031988. An empty slot is skipped.
  if (at(r, 120)) {
    slot_state(1, 1);
    slot_state(15, 1);
    if (const Ps1Address fx = scene_slot(16)) func_80031988(fx);
  }
  // Starts clip 24 without moving the step, so this routine goes on running under the new clip.
  if (at(r, 127)) clip(r, 24);
  return 0;
}
PC_R4_OVL(st00, St00_step_pose_linked_actor_transition, 0x8010CF60)
i32 St00_start_anim_19_and_set_other_mode(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 25);
    next(r);
    // Inside the guard, so slot 1 is told once and may change its state afterwards.
    slot_state(1, 2);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_19_and_set_other_mode, 0x8010D038)
i32 St00_start_anim_30(Ps1Address r) {
  clip(r, 48);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_30, 0x8010D09C)
i32 St00_wait_frame_26_start_anim_22(Ps1Address r) {
  if (at(r, 38)) {
    clip(r, 34);
    next(r);
    // Sets how many frames the timed x move after this clip start lasts.
    wb(r, kTimer, 47);
  }
  return 0;
}
PC_R4_OVL(st00, St00_wait_frame_26_start_anim_22, 0x8010D0E4)
i32 St00_move_x_minus_timed(Ps1Address r) {
  // The move follows the count, so the last frame moves as well: 47 frames at about -1.7 units
  // come to roughly -80.
  if (count_down(r, kTimer)) next(r);
  move_fix(r, kFixX, -111550);
  return 0;
}
PC_R4_OVL(st00, St00_move_x_minus_timed, 0x8010D144)
i32 St00_start_anim_1A(Ps1Address r) {
  clip(r, 26);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_1A, 0x8010D1C8)
i32 St00_move_z_minus_until_frame(Ps1Address r) {
  // About -7.14 units a frame, up to and including frame 21.
  move_fix(r, kFixZ, -468114);
  if (at(r, 21)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_move_z_minus_until_frame, 0x8010D210)
i32 St00_start_anim_1B_once(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 27);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_1B_once, 0x8010D298)
i32 St00_start_anim_1C(Ps1Address r) {
  clip(r, 28);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_1C, 0x8010D2EC)
i32 St00_wait_anim_frame_9(Ps1Address r) {
  if (at(r, 9)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_wait_anim_frame_9, 0x8010D334)
i32 St00_step_move_x_until_pose_20(Ps1Address r) {
  move_fix(r, kFixX, -(5 * kUnit / 2));
  if (at(r, 32)) {
    next(r);
    // Takes back this frame's move of -2.5 units, so on frame 32 the actor stands still.
    move_fix(r, kFixX, 5 * kUnit / 2);
  }
  return 0;
}
PC_R4_OVL(st00, St00_step_move_x_until_pose_20, 0x8010D364)
i32 St00_start_anim_1D(Ps1Address r) {
  clip(r, 29);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_1D, 0x8010D3E8)
i32 St00_wait_anim_frame_8(Ps1Address r) {
  if (at(r, 8)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_wait_anim_frame_8, 0x8010D430)
i32 St00_step_actor_z_minus_until_frame_0D(Ps1Address r) {
  move_fix(r, kFixZ, -9 * kUnit);
  if (at(r, 13)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_actor_z_minus_until_frame_0D, 0x8010D460)
i32 St00_move_down_until_frame(Ps1Address r) {
  // 0x73333 is about 7.2 units of y a frame, added together with 9 units of backward z.
  move_fix(r, kFixY, 0x73333);
  move_fix(r, kFixZ, -9 * kUnit);
  if (at(r, 38)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_move_down_until_frame, 0x8010D4A0)
i32 St00_start_anim_1E_and_cue_scene_actor(Ps1Address r) {
  clip(r, 30);
  next(r);
  // Only the state byte of slot 1 is written; its step is kept.
  slot_state(1, 3);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_1E_and_cue_scene_actor, 0x8010D538)
i32 St00_step_move_z_minus_20(Ps1Address r) {
  // The 20 in the name is hexadecimal; the speed is 32 units a frame, with no end of its own.
  move_fix(r, kFixZ, -32 * kUnit);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_z_minus_20, 0x8010D590)
i32 St00_start_anim_1F(Ps1Address r) {
  clip(r, 31);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_1F, 0x8010D61C)
i32 St00_step_move_z_until_pose_28(Ps1Address r) {
  // Half units are possible because the position is 16.16: this moves by -32.5.
  move_fix(r, kFixZ, -(65 * kUnit / 2));
  if (at(r, 40)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_z_until_pose_28, 0x8010D664)
i32 St00_step_move_z_minus_until_frame_3C(Ps1Address r) {
  move_fix(r, kFixZ, -20 * kUnit);
  if (at(r, 60)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_z_minus_until_frame_3C, 0x8010D6A8)
i32 St00_wait_pose_3F(Ps1Address r) {
  if (at(r, 63)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_wait_pose_3F, 0x8010D6E8)
i32 St00_start_anim_20(Ps1Address r) {
  clip(r, 32);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_20, 0x8010D718)
i32 St00_start_anim_2_at_rounded_pos(Ps1Address r) {
  wb(r, kClip, 2);
  // Needed here because the state step of the tinted actor does not round.
  round(r);
  start(r, 2);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_2_at_rounded_pos, 0x8010DCAC)
i32 St00_step_move_forward_50(Ps1Address r) {
  // Passes 80, which the name gives in hexadecimal. The step never moves on.
  forward(r, 80);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_forward_50, 0x8010DD04)
i32 St00_start_anim_12(Ps1Address r) {
  wb(r, kClip, 18);
  round(r);
  start(r, 18);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_12, 0x8010DDA4)
i32 St00_wait_frame_5_start_anim_0(Ps1Address r) {
  if (at(r, 5)) {
    clip(r, 0);
    next(r);
  }
  // Outside the test, so the position is kept up to date on each frame of the wait.
  round(r);
  return 0;
}
PC_R4_OVL(st00, St00_wait_frame_5_start_anim_0, 0x8010DDFC)
i32 St00_start_anim_13(Ps1Address r) {
  clip(r, 19);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_13, 0x8010DEA4)
i32 St00_start_anim_14_on_pose_59(Ps1Address r) {
  if (at(r, 89)) {
    clip(r, 20);
    next(r);
    // One halfword fills two bytes: the variant becomes 9 and the byte after it 5.
    ps1_w16(r + kVariant, 0x0509);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_14_on_pose_59, 0x8010DEEC)
i32 St00_start_anim_15(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 21);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_15, 0x8010DFB0)
i32 St00_start_anim_16_once_b(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 22);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_16_once_b, 0x8010E004)
i32 St00_start_anim_17_once(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 23);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_17_once, 0x8010E058)
i32 St00_step_actor_recede_with_pose_sound(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 24);
    next(r);
  }
  // Runs on the starting frame too, so the backward walk begins together with its clip.
  forward(r, -23);
  if (at(r, 2) || at(r, 37)) sound(144);
  return 0;
}
PC_R4_OVL(st00, St00_step_actor_recede_with_pose_sound, 0x8010E0AC)
i32 St00_start_anim_19(Ps1Address r) {
  wb(r, kClip, 25);
  start(r, 25);
  round(r);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_19, 0x8010E144)
i32 St00_step_actor_recede_until_pose_1A(Ps1Address r) {
  // The step may move on here, but the actor still takes this frame's backward move.
  if (at(r, 26)) next(r);
  forward(r, -23);
  return 0;
}
PC_R4_OVL(st00, St00_step_actor_recede_until_pose_1A, 0x8010E198)
i32 St00_start_anim_1C_once(Ps1Address r) {
  if (first_step(r)) {
    clip(r, 28);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_1C_once, 0x8010E248)
i32 St00_start_anim_1A_and_timer_2C(Ps1Address r) {
  clip(r, 26);
  next(r);
  // A nonzero hold stops the advance of actors that test it, so the new clip waits until the 44
  // frames are counted down.
  wb(r, kHold, 44);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_1A_and_timer_2C, 0x8010E29C)
i32 St00_wait_anim_frame_F(Ps1Address r) {
  if (at(r, 15)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_wait_anim_frame_F, 0x8010E31C)
i32 St00_step_actor_recede_and_shift_y_on_pose_1A(Ps1Address r) {
  move_fix(r, kFixZ, -20 * kUnit);
  if (at(r, 26)) {
    // The y shift is made once, on the frame that ends the step, while z moves on each frame.
    move_fix(r, kFixY, 48 * kUnit);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_step_actor_recede_and_shift_y_on_pose_1A, 0x8010E34C)
i32 St00_step_move_down(Ps1Address r) {
  // Adds the same 48 units as the single shift above, but on each frame.
  move_fix(r, kFixY, 48 * kUnit);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_down, 0x8010E394)
i32 St00_step_fixed_position_animation_1B(Ps1Address r) {
  if (first_step(r)) {
    // Places the actor once, when the clip starts. Rounding afterwards on each frame keeps the
    // position at 0x14 in step.
    set_fix(r, kFixX, 500 * kUnit);
    set_fix(r, kFixY, -6678 * kUnit);
    set_fix(r, kFixZ, -1236 * kUnit);
    clip(r, 27);
    next(r);
  }
  round(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_fixed_position_animation_1B, 0x8010E3FC)
i32 St00_start_anim_10_and_advance_a(Ps1Address r) {
  // Starts clip 16 but leaves the clip byte unchanged, unlike St00_start_anim_10.
  start(r, 16);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_10_and_advance_a, 0x8010E9C4)
i32 St00_start_anim_10_and_advance_b(Ps1Address r) {
  start(r, 16);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_10_and_advance_b, 0x8010EDD4)
i32 St00_wait_anim_frame_18(Ps1Address r) {
  if (at(r, 24)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_wait_anim_frame_18, 0x8010EA04)
i32 St00_step_actor_move_and_turn_on_pose_36(Ps1Address r) {
  move_fix(r, kFixZ, 5 * kUnit);
  if (at(r, 54)) {
    start(r, 17);
    // Adds 2048, half a turn, to the present yaw and not to a fixed one. The halfword may wrap,
    // which does no harm to an angle since 65536 is a whole number of 4096-unit turns.
    ps1_w16(r + kYaw, c_u16(ps1_r16(r + kYaw) + 2048));
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_step_actor_move_and_turn_on_pose_36, 0x8010EA34)
i32 St00_step_move_z_until_frame_E(Ps1Address r) {
  move_fix(r, kFixZ, 5 * kUnit);
  if (at(r, 14)) next(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_z_until_frame_E, 0x8010EAA0)
i32 St00_move_z_plus_until_frame(Ps1Address r) {
  move_fix(r, kFixZ, 32 * kUnit);
  // The move has already been made, so frame 28 still covers its 32 units.
  if (at(r, 28)) {
    start(r, 1);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_move_z_plus_until_frame, 0x8010EAE0)
i32 St00_step_actor_move_with_pose_sound(Ps1Address r) {
  // Matches frames 4 and 12. It makes its own sound, so its list needs no steps_with_sound around
  // it.
  if ((frame(r) & 0xF7) == 4) sound(145);
  move_fix(r, kFixZ, 32 * kUnit);
  return 0;
}
PC_R4_OVL(st00, St00_step_actor_move_with_pose_sound, 0x8010EB44)
i32 St00_walk_until_frame_12_then_anim_11(Ps1Address r) {
  if (at(r, 18)) {
    start(r, 17);
    next(r);
  }
  // Outside the test, so the walk does not pause on the frame that changes the clip.
  forward(r, 23);
  return 0;
}
PC_R4_OVL(st00, St00_walk_until_frame_12_then_anim_11, 0x8010EE14)
i32 St00_step_move_forward_17(Ps1Address r) {
  forward(r, 23);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_forward_17, 0x8010EE7C)
i32 St00_start_anim_12_step(Ps1Address r) {
  start(r, 18);
  next(r);
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_12_step, 0x8010EEE0)
i32 St00_start_anim_14_on_frame_77(Ps1Address r) {
  if (at(r, 119)) {
    start(r, 20);
    next(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_14_on_frame_77, 0x8010EF20)
i32 St00_round_pos_from_fix_b(Ps1Address r) {
  // For states that change nothing else: the rounded position still follows the 16.16 one.
  round(r);
  return 0;
}
PC_R4_OVL(st00, St00_round_pos_from_fix_b, 0x8010DC84)
i32 St00_round_pos_from_fix_c(Ps1Address r) {
  round(r);
  return 0;
}
PC_R4_OVL(st00, St00_round_pos_from_fix_c, 0x8010E1E4)

// Full x-y-z poses: the clip started on step 0, then stepped.
i32 St00_step_anim_pose(Ps1Address r) {
  if (first_step(r)) {
    start(r, 0);
    next(r);
  } else {
    // The state step of this actor does not advance the animation, so stepping and building must
    // both happen here. The frame that starts the clip does neither.
    Actor_anim_step_pose(r);
    Actor_pose_build_yxz(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_step_anim_pose, 0x8010F140)
i32 St00_start_anim_15_then_step_pose(Ps1Address r) {
  // Same shape as St00_step_anim_pose with clip 21. A cue that wants the clip to start must leave
  // the step at 0.
  if (first_step(r)) {
    start(r, 21);
    next(r);
  } else {
    Actor_anim_step_pose(r);
    Actor_pose_build_yxz(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_start_anim_15_then_step_pose, 0x8010F1A0)
i32 St00_play_anim_16(Ps1Address r) {
  if (first_step(r)) {
    start(r, 22);
    next(r);
  } else {
    Actor_anim_step_pose(r);
    Actor_pose_build_yxz(r);
  }
  return 0;
}
PC_R4_OVL(st00, St00_play_anim_16, 0x8010F200)

// The ends of step lists.
i32 St00_idle_anim_10_sequence(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_anim_10_sequence, 0x8010CDA0)
i32 St00_idle_timed_x_motion(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_timed_x_motion, 0x8010D184)
i32 St00_idle_anim_1A_z_motion(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_anim_1A_z_motion, 0x8010D254)
i32 St00_idle_anim_1C_x_motion(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_anim_1C_x_motion, 0x8010D3A4)
i32 St00_idle_anim_1D_motion(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_anim_1D_motion, 0x8010D4F4)
i32 St00_idle_anim_1F_sequence(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_anim_1F_sequence, 0x8010D760)
i32 St00_idle_anim_12_to_0_sequence(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_anim_12_to_0_sequence, 0x8010DE60)
i32 St00_idle_anim_13_to_14_sequence(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_anim_13_to_14_sequence, 0x8010DF54)
i32 St00_idle_tracked_scene_actor_mode(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_tracked_scene_actor_mode, 0x8010E9BC)
i32 St00_idle_anim_12_to_14_sequence(Ps1Address) { return 0; }
PC_R4_OVL(st00, St00_idle_anim_12_to_14_sequence, 0x8010EF74)

// Sprite tracks.
i32 Stg_start_sprite_sequence_a(Ps1Address r, i32 index) {
  start_track(r, index, kSpriteA);
  return 0;
}
PC_R4_OVL(st00, Stg_start_sprite_sequence_a, 0x8010D8C0)
i32 Stg_start_sprite_sequence_b(Ps1Address r, i32 index) {
  start_track(r, index, kSpriteB);
  return 0;
}
PC_R4_OVL(st00, Stg_start_sprite_sequence_b, 0x8010D934)
i32 Stg_start_sprite_alt_sequence_a(Ps1Address r, i32 index) {
  start_track(r, index, kSpriteAltA);
  return 0;
}
PC_R4_OVL(st00, Stg_start_sprite_alt_sequence_a, 0x8010E5F8)
i32 Stg_start_sprite_alt_sequence_b(Ps1Address r, i32 index) {
  start_track(r, index, kSpriteAltB);
  return 0;
}
PC_R4_OVL(st00, Stg_start_sprite_alt_sequence_b, 0x8010E66C)
i32 Stg_step_sprite_sequences(Ps1Address r) {
  step_track(r, kSpriteA);
  step_track(r, kSpriteB);
  return 0;
}
PC_R4_OVL(st00, Stg_step_sprite_sequences, 0x8010D9A8)
i32 Stg_step_sprite_sequences_alt(Ps1Address r) {
  step_track(r, kSpriteAltA);
  step_track(r, kSpriteAltB);
  return 0;
}
PC_R4_OVL(st00, Stg_step_sprite_sequences_alt, 0x8010E6E0)
i32 Stg_step_sequence_triggers_sprite(Ps1Address r) {
  // Triggers come before the stepping, so a sequence started now is also stepped once in this
  // frame. Its first entry therefore shows one frame less than its duration: with 3, the next
  // entry comes two frames after the trigger.
  trigger_track(r, kSpriteA);
  trigger_track(r, kSpriteB);
  return Stg_step_sprite_sequences(r);
}
PC_R4_OVL(st00, Stg_step_sequence_triggers_sprite, 0x8010DAE0)
i32 Stg_step_sequence_triggers_sprite_alt(Ps1Address r) {
  // Works like the routine above on the second pair, with the same shortened first entry.
  trigger_track(r, kSpriteAltA);
  trigger_track(r, kSpriteAltB);
  return Stg_step_sprite_sequences_alt(r);
}
PC_R4_OVL(st00, Stg_step_sequence_triggers_sprite_alt, 0x8010E818)

}  // namespace st00

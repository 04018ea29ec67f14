// Stage overlay 0x05: the small downtown actors the stage data binds into
// its kind tables (the support-choice actor, the talk NPC, the second offset
// actor, the touch model and the swinging model) and the release routines
// of several of the overlay's modules.
#include "game/stage/framework/kind_tables.h"
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/offset_actor.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

// The player record keeps its s16 x, y, z at 0x14, as the actors here do, so kPlayerPos can be
// passed directly as the point to turn toward.
constexpr Ps1Address kPlayer = kPlayerRecordAddr, kPlayerPos = kPlayerRecordAddr + 0x14;

constexpr Ps1Address kSupportModes = 0x801317FC, kSupportStates = 0x80131808, kSupportCollision = 0x80131814;
constexpr Ps1Address kSupportPosCopy = 0x80137F58;  // 16 bytes: the 16.16 position at set-up
constexpr Ps1Address kTalkNpcData10 = 0x80131824;
constexpr Ps1Address kOffsetModesB = 0x80131830;
constexpr OffsetActorTables kOffsetActorB{.states = 0x8013183C, .collision = 0x8013184C};
constexpr Ps1Address kSceneMark = 0x80131858, kWaypoint = 0x80131860;
// One table serves two models: the touch model indexes it by its mode byte, the swinging model by
// mode + 2. Adding or moving an entry affects both.
constexpr Ps1Address kModelModes = 0x80137644;
// These are fixed addresses, not record fields, so swinging models alive at the same time would
// share one scale and one angle.
constexpr Ps1Address kSwingScale = 0x80137FA0, kSwingAngle = 0x80137FB0;
constexpr Ps1Address kJointSlot2Yaw = 0x1F800132;

// Four consecutive bytes, so a 32-bit store of 1 at kMode sets mode 1 and clears state, step and
// sub-step at once; the support-choice set-up relies on this.
constexpr u32 kMode = 0x08, kState = 0x09, kStep = 0x0A, kSubStep = 0x0B;
constexpr u32 kActorFlags = 0x348, kHeadYaw = 0x352, kOffsetFlags = 0x368, kRandom = 0x36A, kTimer = 0x36C;
// Neighbouring bytes too: a 16-bit store of 16 at kSwingCount loads the counter and clears the
// signal in the high byte.
constexpr u32 kSwingCount = 0x0E, kSignal = 0x0F;

u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
// Halfwords are read signed, which lets the timers below be tested for having dropped under zero.
i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
void set_h(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }

bool talk_flag() { return (ps1_r32(kTextStatusWord) & (1u << 21)) != 0; }
bool clip_ended(Ps1Address r) { return (b(r, 0xA7) & 0x80) != 0; }
void scale_colour(Ps1Address r, i32 scale) {
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, scale);
  ps1_w16(r + 0x15E, 0x4210);
}
// The yaw turned toward a point by at most `limit`; returns the step taken.
i32 turn_toward(Ps1Address r, Ps1Address point, i32 limit) {
  // The returned step is signed and already limited. Callers take 0 to mean the actor faces the
  // point and move on from that.
  const i32 t = func_80031BEC(r + 0x14, point, h(r, 0x56), limit);
  set_h(r, 0x56, c_angle(h(r, 0x56) + t));
  return t;
}

// A prop's draw matrix (+0x18): identity with zero translation.
GteMatrix& identity_matrix(Ps1Address r) {
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x18);
  m = GteMatrix{};
  // 4096 is 1.0 in the GTE's fixed-point matrices.
  for (u32 i = 0; i < 3; ++i) m.m[i][i] = 4096;
  return m;
}
void swing_matrix(Ps1Address r) {
  // Built from identity on each call, so neither the rotation nor the scale piles up from frame to
  // frame; kSwingAngle alone carries the motion.
  GteMatrix& m = identity_matrix(r);
  RotMatrixX(ps1_load<i16>(kSwingAngle), &m);
  ScaleMatrix(&m, &ps1_rec<GteVectorLong>(kSwingScale));
}
void add_swing_angle(i32 d) { ps1_store<i16>(kSwingAngle, c_s16(ps1_load<i16>(kSwingAngle) + d)); }

}  // namespace

// Set-up shared by offset actors; the table pair passed in is what tells one variant from another.
// It ends by running a first frame, so the record has been through its state handler and clip step
// before the next dispatch.
void offset_actor_init(Ps1Address r, const OffsetActorTables& t) {
  ps1_w8(r, ps1_r8(r) | 2);
  func_8002F9C4(r, 0);
  set_h(r, kTimer, 0);
  scale_colour(r, 512);
  ps1_w16(r + kOffsetFlags, 0);
  // The point ahead is moved from a copy of the 16.16 position.
  for (u32 i = 0; i < 3; ++i) ps1_w32(kLocalSavedMove + 4 * i, ps1_r32(r + 0x1C + 4 * i));
  // Leaves at 0x374 a point 256 units from the actor along its yaw.
  Position_add_rotated_offset(r + 0x374, kLocalSavedMove, h(r, 0x56), 256, 0, 0);
  ps1_w32(r + 0xB0, 0x800080);
  set_h(r, 0x6E, 128);
  ps1_w32(r + 0x78, t.collision);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  ps1_w32(r + 0x10, 0);
  ps1_w32(r + 0x44, 0);
  ps1_w32(r + 0x48, 0);
  // Mode 1 makes the next dispatch take the second table entry instead of repeating the set-up.
  set_b(r, kMode, 1);
  set_b(r, kState, 0);
  func_800322A8(r, 0, 0);
  offset_actor_frame(r, t);
}

// Runs the state handler between two looks at clip byte 0xAC. Handlers only write the clip they
// want, and this function starts it or steps the current one.
void offset_actor_frame(Ps1Address r, const OffsetActorTables& t) {
  stg::save_previous_pose(r);
  // Must be copied before the handler runs, or the comparison further down could never see a
  // change.
  set_b(r, 0xAD, b(r, 0xAC));
  ps1_w16(r + 0x15E, 0x4210);
  // A new random word is stored ahead of the handler, since St05_step_actor_pause_cycle takes its
  // pause length from it.
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  stg::call({t.states, 1}, b(r, kState), r, "offset actor state table");
  // Bit 0 is a one-shot request to restart from state 0, step 0. It is tested after the handler,
  // so a request raised there takes effect next frame.
  if (ps1_r16(r + kOffsetFlags) & 1) {
    set_b(r, kSubStep, 0);
    set_b(r, kState, 0);
    set_b(r, kStep, 0);
    ps1_w16(r + kOffsetFlags, ps1_r16(r + kOffsetFlags) & ~1u);
  }
  // If a handler changes 0xAC from 0 to 17, clip 17 is started now; next frame both bytes hold 17
  // and the clip is stepped. Writing the same number again therefore does not restart a clip.
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), 0);
  else
    func_80032488(r);
  if (ps1_r8(r) & 2) func_8002C8CC(r, 48, 512, 0);
}

i32 St05_dispatch_support_choice_actor(Ps1Address r) {
  return stg::call({kSupportModes, 1}, b(r, kMode), r, "support-choice actor mode table");
}

// Places the support-choice actor, clears its motion and flags, and runs its first update
// directly, so set-up and first frame fall in the same call.
i32 Stg_init_support_choice_actor(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  // Passes the address of byte 3 when that byte is non-zero, otherwise a null address.
  func_8002F9C4(r, b(r, 3) != 0 ? r + 3 : 0);
  ps1_w32(r + 0x34C, 0);
  scale_colour(r, 538);
  ps1_w16(r + kActorFlags, 0);
  for (u32 i = 0; i < 4; ++i) ps1_w32(kSupportPosCopy + 4 * i, ps1_r32(r + 0x1C + 4 * i));
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x354 + 2 * i, ps1_r16(r + 0x14 + 2 * i));
  Position_add_rotated_offset(r + 0x354, kSupportPosCopy, h(r, 0x56), 256, 0, 0);
  ps1_w32(r + 0xB0, 0x800080);
  set_h(r, kHeadYaw, 0);
  set_h(r, 0x6E, 128);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  ps1_w32(r + 0x78, kSupportCollision);
  ps1_w32(r + 0x44, 0);
  ps1_w32(r + 0x48, 0);
  ps1_w32(r + 0x10, 0);
  // Word store: mode becomes 1 while state, step and sub-step become 0.
  ps1_w32(r + kMode, 1);
  func_800322A8(r, 0, 0);
  return St05_update_support_choice_actor(r);
}

// Same order as offset_actor_frame, with a separate head yaw added: the state handler may turn the
// head, and the pose is built only afterwards.
i32 St05_update_support_choice_actor(Ps1Address r) {
  set_b(r, 0xAD, b(r, 0xAC));
  stg::save_previous_pose(r);
  ps1_w16(r + 0x15E, 0x4210);
  ps1_w16(r + 0x34A, c_u16(psyq_rand()));
  stg::call({kSupportStates, 1}, b(r, kState), r, "support-choice actor state table");
  if (ps1_r16(r + kActorFlags) & 1) {
    set_b(r, kSubStep, 0);
    set_b(r, kState, 0);
    set_b(r, kStep, 0);
    ps1_w16(r + kActorFlags, ps1_r16(r + kActorFlags) & ~1u);
  }
  if (b(r, 0xAC) != b(r, 0xAD))
    Actor_anim_select_no_yaw_pose(r, b(r, 0xAC), 0);
  else
    Actor_anim_step_pose(r);
  // The head yaw goes into the scratchpad just before the pose is built. That memory is shared
  // working space, so keep the two calls together.
  ps1_store<i16>(kJointSlot2Yaw, h(r, kHeadYaw));
  Actor_pose_build_yaw(r);
  if (ps1_r8(r) & 2) func_8002C8CC(r, 48, 512, 0);
  func_80051B68(r, 3, -1, 0);
  return 0;
}

// Turns only the head toward the player; the body yaw at 0x56 is left alone. Step 0 runs on into
// step 1 in the same frame.
i32 St05_step_support_choice_actor_face_player(Ps1Address r) {
  if (b(r, kStep) == 0) {
    set_b(r, kStep, 1);
    set_b(r, 0xAC, 0);
    set_h(r, 0x64, h(r, 0x0C));
  }
  if (b(r, kStep) == 1) {
    // The turn is measured from body plus head yaw but added to the head alone. With body 1000 and
    // head 200 the facing is 1200, and a step of 20 gives head 220.
    const i32 facing = c_angle(h(r, 0x56) + h(r, kHeadYaw));
    const i32 t = func_80031BEC(r + 0x14, kPlayerPos, facing, h(r, 0x64));
    set_h(r, kHeadYaw, c_angle(h(r, kHeadYaw) + t));
  }
  // Clip 8 is requested while the talk flag is up. Once it drops, the clip is allowed to finish
  // before clip 0 returns.
  if (b(r, 0x0F) & 0x02) {
    if (talk_flag())
      set_b(r, 0xAC, 8);
    else if (clip_ended(r))
      set_b(r, 0xAC, 0);
  }
  return 0;
}

// Several release routines here have the same body, but each has its own row at the end of the
// file, so they cannot simply be merged.
i32 St05_defer_record_3C0_free_6CD0(Ps1Address r) {
  func_80031824(r);
  return 0;
}

// Flag 1657 wins when both flags are set. Message 72 is the one St05_step_talk_npc_turn_and_talk
// treats differently when it closes.
i32 St05_select_talk_message() {
  if (Sce_flag_test(1657)) return 74;
  if (Sce_flag_test(1350)) return 72;
  return 70;
}

i32 St05_init_talk_npc_on_ground(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  set_h(r, 0x64, 128);
  func_8002F9C4(r, 0);
  ps1_w32(r + 0x78, 0);
  scale_colour(r, 471);
  // The height is kept twice, as s16 at 0x16 and as 16.16 at 0x20, and both must agree: -200 is
  // stored as -200 and as -13107200.
  const i32 y = func_80048E6C(r);
  set_h(r, 0x16, y);
  ps1_store<i32>(r + 0x20, c_sll(y, 16));
  ps1_w32(r + 0xB0, 0);
  set_h(r, 0x6E, 0);
  ps1_w32(r + 0x10, kTalkNpcData10);
  func_800322A8(r, 0, 0);
  set_b(r, kState, 0);
  return 0;
}

// One conversation runs through modes 1 to 4 and back to 1. Mode 11 has no case, so after message
// 72 the NPC stays there, reaching only the call after the switch.
i32 St05_step_talk_npc_turn_and_talk(Ps1Address r) {
  switch (b(r, kMode)) {
    case 0:
      St05_init_talk_npc_on_ground(r);
      set_b(r, kMode, 1);
      break;
    case 1:
      if (Stg_talk_npc_wait_select_b(r) == 1) set_b(r, kMode, 2);
      break;
    case 2:
      // func_8003A13C is asked only once the turn returns 0, and the message opens only when both
      // conditions are met.
      if (turn_toward(r, kPlayerPos, h(r, 0x64)) != 0 || func_8003A13C() != 0) break;
      func_80063BC8(r + 0x14, 3, 0, St05_select_talk_message());
      func_800322A8(r, 8, 0);
      set_b(r, kState, 0);
      set_b(r, kMode, 3);
      break;
    case 3: {
      const PlayerMessageRequest& q = player_message_request();
      // The request stays pending while the message is up; its number is read only after that, to
      // choose how the talk ends.
      if (q.pending != 0) break;
      Camera_move_end_scene_restore();
      if (q.message == 72) {
        // The story step closes here and the talk ends without giving the
        // player back: flag 531 starts the scene that follows.
        Sce_flag_clear(1350);
        Sce_flag_clear(565);
        set_flag(531);
        set_b(r, kMode, 11);
      } else {
        set_b(r, kMode, 4);
      }
      break;
    }
    case 4:
      if (func_8003A13C() != 0) break;
      // Undoes the hold on the player. The message 72 path skips this mode on purpose, as noted
      // above.
      ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) & ~0x40);
      ps1_w8(kPlayer, ps1_r8(kPlayer) | 2);
      set_b(r, kMode, 1);
      break;
    default: break;
  }
  func_80051B68(r, 1, -1, 0);
  return 0;
}

i32 St05_dispatch_offset_actor_b(Ps1Address r) {
  return stg::call({kOffsetModesB, 1}, b(r, kMode), r, "offset actor mode table");
}

i32 St05_init_offset_actor_b(Ps1Address r) {
  offset_actor_init(r, kOffsetActorB);
  return 0;
}

i32 St05_offset_actor_frame_update_b(Ps1Address r) {
  offset_actor_frame(r, kOffsetActorB);
  return 0;
}

i32 St05_defer_record_3C0_free_75C8(Ps1Address r) {
  func_80031824(r);
  return 0;
}

// Alternates clip 17 with a pause on clip 0. The clip's end is first tested one frame after it is
// requested, when the frame update has already started it.
i32 St05_step_actor_pause_cycle(Ps1Address r) {
  switch (b(r, kStep)) {
    case 0:
      set_b(r, kStep, 1);
      set_b(r, 0xAC, 17);
      break;
    case 1:
      if (!clip_ended(r)) break;
      set_b(r, 0xAC, 0);
      set_b(r, kStep, 2);
      // Gives 16 to 47. The timer must fall below zero, so a value of 16 pauses for 17 frames.
      set_h(r, kTimer, (ps1_r16(r + kRandom) & 31) + 16);
      break;
    case 2:
      set_h(r, kTimer, h(r, kTimer) - 1);
      if (h(r, kTimer) >= 0) break;
      set_b(r, 0xAC, 17);
      set_b(r, kStep, 1);
      break;
    default: break;
  }
  return 0;
}

// Waits for the running clip to end, then starts clip 16 and begins turning in the same frame. At
// 30 a frame, a quarter turn of 1024 needs at least 35 frames. Step 2 rests.
i32 St05_step_actor_turn_to_scene_mark(Ps1Address r) {
  if (b(r, kStep) == 0) {
    if (!clip_ended(r)) return 0;
    set_b(r, kStep, 1);
    set_b(r, 0xAC, 16);
    set_h(r, 0x64, 30);
  }
  if (b(r, kStep) == 1 && turn_toward(r, kSceneMark, h(r, 0x64)) == 0) set_b(r, kStep, 2);
  return 0;
}

i32 St05_step_delayed_waypoint_walk(Ps1Address r) {
  switch (b(r, kStep)) {
    case 0:
      set_b(r, kStep, 1);
      set_b(r, 0xAC, 18);
      // Counts 16 down to -1, so the walk is set up on the 17th frame after this one.
      set_h(r, kTimer, 16);
      break;
    case 1:
      set_h(r, kTimer, h(r, kTimer) - 1);
      if (h(r, kTimer) >= 0) break;
      set_b(r, 0xAC, 1);
      set_h(r, 0x44, 56);
      set_h(r, 0x64, 32);
      set_b(r, kStep, 2);
      break;
    case 2: {
      if (b(r, 0xA6) != 0) Sound_queue_command(273, 0, 0);
      // Turning comes before moving, so the step is taken along the corrected heading.
      turn_toward(r, kWaypoint, h(r, 0x64));
      func_8002FEA4(r, h(r, 0x44), h(r, 0x46), h(r, 0x48));
      const i32 dx = c_sub(ps1_load<i16>(kWaypoint), h(r, 0x14));
      const i32 dz = c_sub(ps1_load<i16>(kWaypoint + 4), h(r, 0x18));
      // Horizontal distance only, compared squared: 45 units passes (2025), 46 does not (2116).
      // The ring is 90 across, so a 56-unit step through its middle cannot jump over it.
      if (c_add(c_mul(dx, dx), c_mul(dz, dz)) <= 2047) {
        set_b(r, kStep, 3);
        set_b(r, 0xAC, 0);
        set_h(r, 0x44, 0);
      }
      break;
    }
    default: break;
  }
  return 0;
}

i32 St05_dispatch_hit_kind_7_model(Ps1Address r) {
  return stg::call({kModelModes, 1}, b(r, kMode), r, "touch model mode table");
}

i32 St05_init_scaled_model(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 6);
  const GteVectorLong eighth{512, 512, 512, 0};
  // 512 of 4096 scales the model to one eighth.
  ScaleMatrix(&identity_matrix(r), &eighth);
  func_8002F9C4(r, 0);
  set_b(r, kMode, b(r, kMode) + 1u);
  ps1_w32(r + 0x40, 0x808080);
  return 0;
}

i32 St05_step_queue_hit_kind_7(Ps1Address r) {
  func_80051B68(r, 7, 0, 0);
  return 0;
}

i32 St05_dispatch_scaled_model_on_signal(Ps1Address r) {
  return stg::call({kModelModes, 1}, b(r, kMode) + 2u, r, "swinging model mode table");
}

// Until the signal byte is set nothing is initialised and the mode does not advance, so the
// dispatcher returns here each frame.
i32 St05_init_scaled_model_on_signal(Ps1Address r) {
  if (b(r, kSignal) == 0) return 0;
  ps1_w8(r, ps1_r8(r) | 6);
  identity_matrix(r);
  // 1024 of 4096 is a quarter size. The scale stays in shared memory because swing_matrix reads it
  // again every frame.
  for (u32 i = 0; i < 3; ++i) ps1_store<i32>(kSwingScale + 4 * i, 1024);
  ScaleMatrix(&ps1_rec<GteMatrix>(r + 0x18), &ps1_rec<GteVectorLong>(kSwingScale));
  func_8002F9C4(r, 0);
  set_b(r, kMode, b(r, kMode) + 1u);
  ps1_store<i16>(kSwingAngle, 0);
  ps1_w32(r + 0x40, 0x808080);
  ps1_w16(r + kSwingCount, 16);  // counter 16, signal taken
  set_b(r, kState, 0);
  return 0;
}

// Swings out and back. State 0 subtracts 64 for 16 frames, reaching -1024, a quarter turn; state 1
// holds; state 2 adds 128 for 8 frames, returning to 0. Changing one count or step without its
// partner leaves the model off its start angle.
i32 func_80127AD0(Ps1Address r) {
  const u8 count = b(r, kSwingCount);
  switch (b(r, kState)) {
    case 0:
      if (count != 0) {
        set_b(r, kSwingCount, count - 1u);
        add_swing_angle(-64);
      } else {
        set_b(r, kState, 1);
      }
      break;
    case 1:
      // Only this state consumes the signal, so one that arrives during the outward swing is kept
      // and answered here.
      if (b(r, kSignal) == 0) break;
      set_b(r, kState, 2);
      set_b(r, kSwingCount, 8);
      set_b(r, kSignal, 0);
      break;
    case 2:
      if (count != 0) {
        set_b(r, kSwingCount, count - 1u);
        add_swing_angle(128);
      } else {
        // The ninth frame of state 2 advances the mode, which moves the dispatcher to the next
        // entry of the shared table.
        set_b(r, kMode, b(r, kMode) + 1u);
      }
      break;
    default: break;
  }
  swing_matrix(r);
  return 0;
}

i32 St05_defer_classE0_free_7C28(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}

i32 St05_defer_record_10C_free_0E74(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St05_defer_record_10C_free_2C34(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St05_defer_record_10C_free_354C(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St05_defer_record_10C_free_4474(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
i32 St05_defer_record_10C_free_4C8C(Ps1Address r) {
  func_800318D8(r);
  return 0;
}

}  // namespace st05

PC_R4_OVL(st05, St05_dispatch_support_choice_actor, PLACEHOLDER)
PC_R4_OVL(st05, Stg_init_support_choice_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_update_support_choice_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_support_choice_actor_face_player, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_3C0_free_6CD0, PLACEHOLDER)
PC_R4_OVL(st05, St05_select_talk_message, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_talk_npc_on_ground, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_talk_npc_turn_and_talk, PLACEHOLDER)
PC_R4_OVL(st05, St05_dispatch_offset_actor_b, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_offset_actor_b, PLACEHOLDER)
PC_R4_OVL(st05, St05_offset_actor_frame_update_b, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_3C0_free_75C8, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_pause_cycle, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_turn_to_scene_mark, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_delayed_waypoint_walk, PLACEHOLDER)
PC_R4_OVL(st05, St05_dispatch_hit_kind_7_model, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_scaled_model, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_queue_hit_kind_7, PLACEHOLDER)
PC_R4_OVL(st05, St05_dispatch_scaled_model_on_signal, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_scaled_model_on_signal, PLACEHOLDER)
PC_R4_OVL(st05, func_80127AD0, 0x80127AD0)
PC_R4_OVL(st05, St05_defer_classE0_free_7C28, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_10C_free_0E74, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_10C_free_2C34, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_10C_free_354C, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_10C_free_4474, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_record_10C_free_4C8C, PLACEHOLDER)

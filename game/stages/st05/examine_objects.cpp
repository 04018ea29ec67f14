// Stage overlay 0x05: two small objects the player examines: the timed one
// that shows its scene when examined or when its timer runs out (a burst that
// breaks a map tile; two of its variants together close a story step), and
// the tossed one that tumbles to the ground and waits to be picked up.
#include "console/gte/geom.h"
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

// Drives two kinds of examinable record by mode and state bytes. The timed one waits with a
// selection sphere around it until it is selected or its countdown ends, then runs one scene
// routine with two paths: states 0 to 7 for the burst and 10 to 15 for the player's examination.
// The tossed one flies, lands, waits for selection and is picked up. Both learn of a selection
// from the player's word at +0x184, and both finish by releasing the player and then freeing the
// record.
constexpr Ps1Address kTimedTail = 0x80137760, kTossedTail = 0x801378B0;
constexpr Ps1Address kTossedModes = 0x801378A0;
constexpr Ps1Address kCameraRows = 0x80137840, kBurstPoints = 0x80137820;
constexpr Ps1Address kSceneLookAt = kSceneCameraMotionAddr + 0x10, kSceneAngles = kSceneCameraMotionAddr + 0x40;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;

constexpr u32 kFlagSceneOn = 1648, kFlagFirstDone = 1649, kFlagSecondDone = 1650, kFlagPicked = 1350;
// The scene reuses kPeriods as a short delay once the countdown is over. kView and kHeading are
// read as signed bytes.
constexpr u32 kMode = 0x08, kState = 0x09, kStep = 0x0A, kPeriods = 0x0C, kFrames = 0x0D, kView = 0x0E,
              kHeading = 0x0F;
constexpr u32 kPos = 0x38, kColour = 0x40, kBurst = 0x44, kHitWord = 0x48, kLink = 0x4C;
// These overlap kHitWord and kLink, so the tossed object's flight values and its selection words
// cannot be in use together.
constexpr u32 kHeight = 0x48, kFallSpeed = 0x4C;  // the tossed object's flight
constexpr i32 kSoundBurst = 164;

u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
i16 y_of(Ps1Address r) { return ps1_load<i16>(r + kPos + 2); }
void set_y(Ps1Address r, i32 y) { ps1_store<i16>(r + kPos + 2, c_s16(y)); }
GteMatrix& matrix(Ps1Address r) { return ps1_rec<GteMatrix>(r + 0x18); }
void identity(Ps1Address r) {
  // 4096 is 1.0 in the matrix's fixed-point format.
  matrix(r) = GteMatrix{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
}
// ScaleMatrix multiplies the matrix in place, so without a fresh identity a repeated call would
// shrink the model further. 1024 means a quarter of full size.
void scale(Ps1Address r, i32 s) {
  const GteVectorLong v{s, s, s, 0};
  ScaleMatrix(&matrix(r), &v);
}
void hide(Ps1Address r) { ps1_w8(r, c_u8(ps1_r8(r) & ~2u)); }
bool selected(Ps1Address r) { return ps1_r32(kPlayer + 0x184) == r; }
bool camera_moving() { return func_8003A13C() != 0; }
// The sphere that lets the player select the object.
void selectable(Ps1Address r) {
  func_800341BC(r + kPos, 40, 0, 0x8000, b(r, 1), r + kHitWord, 0x4000000, 0, 128);
}
void post(Ps1Address r, i32 message) { func_80063BC8(r + kPos, 2, 0, message); }
void clear_tail(Ps1Address r) {
  ps1_w32(r + kHitWord, 0);
  ps1_w32(r + kLink, 0);
}
// Mode and action 3, 0 and the player's cue index 0: his scripted clips play.
void script_player() {
  ps1_w32(kPlayer + 0x0C, 0);
  ps1_w8(kPlayer + 8, 3);
  ps1_w8(kPlayer + 9, 0);
}
void damage_tile_under(Ps1Address point) {
  Stage_idx_damage_hit_mask(static_cast<i32>(static_cast<u32>(Map_cell_tile(point)) | 0xF0000), 10000);
}

}  // namespace

i32 St05_scale_model_matrix_0x200(Ps1Address r) {
  scale(r, 512);
  return 0;
}
PC_R4_OVL(st05, St05_scale_model_matrix_0x200, PLACEHOLDER)

i32 St05_finish_scene_from_flags() {
  // Each object calls this after setting its own flag, so the step closes with whichever finishes
  // second; until then it returns 0 and changes nothing.
  if (!Sce_flag_test(kFlagFirstDone) || !Sce_flag_test(kFlagSecondDone)) return 0;
  const bool a = Sce_flag_test(1397) != 0, c = Sce_flag_test(1398) != 0;
  if (a && c) {
    Scene_add_fade_step(8);
    Sce_flag_select_in_group(741);
  } else {
    // Fade step 4 if just one of flags 1397 and 1398 is set, 5 if neither is; both set took the
    // branch above.
    Scene_add_fade_step(a || c ? 4 : 5);
    set_flag(517);
    Sce_flag_select_in_group(742);
  }
  Sce_flag_clear(2016);
  Sce_flag_clear(566);
  set_flag(518);
  ps1_w8(kGameStateBlockAddr + 0x78, 1);
  return 1;
}
PC_R4_OVL(st05, St05_finish_scene_from_flags, PLACEHOLDER)

i32 St05_init_scaled_model_on_ground(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 6));
  func_8002F9C4(r, 0);
  identity(r);
  scale(r, 1024);
  // y grows downward, so subtracting 10 lifts the model above the ground.
  set_y(r, func_80048EA4(r + kPos, 0, 0, b(r, 1)) - 10);
  ps1_w32(r + kColour, 0x808080);
  ps1_w32(r + 0x10, kTimedTail);
  set_b(r, kMode, 1);
  clear_tail(r);
  set_b(r, kState, 0);
  return 0;
}
PC_R4_OVL(st05, St05_init_scaled_model_on_ground, PLACEHOLDER)

i32 St05_step_actor_flag_670_wait(Ps1Address r) {
  // While flag 1648 is set a scene is running and the countdown stands still, but selection below
  // still works.
  if (!Sce_flag_test(kFlagSceneOn)) {
    if (b(r, kFrames) != 0) {
      set_b(r, kFrames, b(r, kFrames) - 1);
    } else if (b(r, kPeriods) != 0) {
      set_b(r, kPeriods, b(r, kPeriods) - 1);
      // A period costs 61 calls, 60 to count down and one to reload. Two periods starting with
      // kFrames 0 end on call 123.
      set_b(r, kFrames, 60);
    } else {
      set_b(r, kState, 0);
      set_b(r, kMode, 2);
      set_flag(kFlagSceneOn);
      return 0;
    }
  }
  if (selected(r)) {
    // State 10 enters the examined path; the timeout above enters at 0 for the burst path.
    set_b(r, kState, 10);
    set_b(r, kMode, 2);
    set_flag(kFlagSceneOn);
  } else {
    selectable(r);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_actor_flag_670_wait, PLACEHOLDER)

i32 St05_step_scene_670(Ps1Address r) {
  const u8 sub = b(r, kRecSubtype);
  switch (b(r, kState)) {
    case 0:
      if (func_80042238(kPlayer) == 1 && !camera_moving()) set_b(r, kState, 1);
      break;
    case 1: {
      Camera_init_scene_motion(0, 0, 0);
      // Each subtype has four views of 8 bytes: subtype 1 with view 2 reads at offset 48. kView
      // must stay within 0 to 3.
      const Ps1Address row = kCameraRows + 32 * sub + 8 * static_cast<u32>(c_s8(b(r, kView)));
      for (u32 a = 0; a < 3; ++a) {
        ps1_w32(kSceneLookAt + 4 * a, static_cast<u32>(c_sll(ps1_load<i16>(r + kPos + 2 * a), 16)));
        ps1_w32(kSceneAngles + 4 * a, static_cast<u32>(c_sll(ps1_load<i16>(row + 2 * a), 16)));
      }
      set_b(r, kState, 2);
      break;
    }
    case 2:
      if (!camera_moving()) {
        set_b(r, kState, 3);
        set_b(r, kPeriods, 30);
      }
      break;
    case 3:
      // The decrement comes before the test, so the delay must start above 0; 30 gives 30 calls.
      set_b(r, kPeriods, b(r, kPeriods) - 1);
      if (b(r, kPeriods) == 0) set_b(r, kState, 4);
      break;
    case 4: {
      const Ps1Address fx = func_80031618();
      if (fx == 0) break;  // none free: the burst waits a frame
      auto& e = ps1_rec<EffectSlot>(fx);
      e.flags = 5;
      e.kind = 0x80;
      e.subtype = 0x41;
      for (u32 a = 0; a < 3; ++a) e.pos_b[a] = ps1_load<i16>(r + kPos + 2 * a);
      e.pos_b[1] = c_s16(e.pos_b[1] - 50);
      Sound_queue_command(kSoundBurst, 0, 0);
      // Subtypes 0 and 1 damage the tile under the object, subtype 2 the tile at its view's entry
      // in kBurstPoints. Subtype 0 sets neither story flag.
      if (sub == 0 || sub == 1) damage_tile_under(r + kPos);
      if (sub == 1) set_flag(kFlagFirstDone);
      if (sub == 2) {
        damage_tile_under(kBurstPoints + 8 * static_cast<u32>(c_s8(b(r, kView))));
        set_flag(kFlagSecondDone);
      }
      St05_finish_scene_from_flags();
      ps1_w32(r + kBurst, fx);
      hide(r);
      set_b(r, kState, 5);
      break;
    }
    case 5:
      // The effect's address was kept in state 4; the message waits until the first byte of that
      // slot is 0.
      if (ps1_r8(ps1_r32(r + kBurst)) == 0) {
        post(r, sub == 0 ? 62 : 65);
        set_b(r, kState, 6);
      }
      break;
    case 6:
      if (ps1_r8(kPlayerMessageRequestAddr) == 0) {
        ps1_w8(kCameraModeByte, 1);
        Camera_reset_to_player();
        set_b(r, kState, 7);
      }
      break;
    // Both paths end here once the camera is still. Clearing flag 1648 lets the countdowns of
    // other timed objects go on.
    case 7:
    case 15:
      if (!camera_moving()) {
        func_80042314(kPlayer);
        ps1_w8(kPlayer, c_u8(ps1_r8(kPlayer) | 2));
        Pool_defer_classE0_free(r);
        Sce_flag_clear(kFlagSceneOn);
      }
      break;
    case 10:
      if (func_80042238(kPlayer) == 1) {
        ps1_w8(kPlayerScenePoseAddr + 0x20, 48);
        script_player();
        set_b(r, kState, 11);
      }
      break;
    case 11:
      ps1_w8(kPlayerScenePoseAddr + 0x20, 52);
      set_b(r, kPeriods, 16);
      set_b(r, kState, 12);
      break;
    case 12:
      // The object is hidden 16 calls after clip 52 is requested, while the state waits separately
      // for bit 0x80 of the player's +0xA7.
      if (b(r, kPeriods) != 0) set_b(r, kPeriods, b(r, kPeriods) - 1);
      if (b(r, kPeriods) == 0) hide(r);
      if (ps1_r8(kPlayer + 0xA7) & 0x80) set_b(r, kState, 13);
      break;
    case 13:
      // Read before this object's own flag is set in state 14, so 64 means that a flag was already
      // set earlier.
      post(r, Sce_flag_test(kFlagFirstDone) || Sce_flag_test(kFlagSecondDone) ? 64 : 63);
      set_b(r, kState, 14);
      break;
    case 14:
      if (!window0_open()) {
        if (sub == 1) set_flag(kFlagFirstDone);
        if (sub == 2) set_flag(kFlagSecondDone);
        St05_finish_scene_from_flags();
        set_b(r, kState, 15);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_scene_670, PLACEHOLDER)

i32 St05_dispatch_tossed_interaction_object(Ps1Address r) {
  return stg::call({kTossedModes, 1}, b(r, kMode), r, "tossed object mode table");
}
PC_R4_OVL(st05, St05_dispatch_tossed_interaction_object, PLACEHOLDER)

i32 St05_init_turned_model_object(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 6));
  func_8002F9C4(r, r + kRecSubtype);
  identity(r);
  // The heading is in quarter turns of 1024: 3 gives 3072, three quarters of a circle.
  RotMatrixY(c_mul(c_s8(b(r, kHeading)), 1024), &matrix(r));
  St05_scale_model_matrix_0x200(r);
  ps1_w32(r + kColour, 0x808080);
  ps1_w32(r + 0x10, kTossedTail);
  set_b(r, kMode, 1);
  clear_tail(r);
  set_b(r, kState, 0);
  set_b(r, kStep, 0);
  return 0;
}
PC_R4_OVL(st05, St05_init_turned_model_object, PLACEHOLDER)

i32 St05_step_object_toss_tumble_and_land(Ps1Address r) {
  // The matrix is rebuilt on each call because the rotations and the scale below are applied in
  // place.
  identity(r);
  const u8 s = b(r, kState);
  if (s == 0) {
    ps1_store<i32>(r + kHeight, c_sll(y_of(r), 16));
    // The launch speed is 64 units a frame and loses 4 a frame, so the object rises 64 + 60 + ...
    // + 4 = 544 units in 16 frames before it falls.
    ps1_store<i32>(r + kFallSpeed, 0x400000);
    set_b(r, kState, 1);
  } else if (s != 1) {
    St05_scale_model_matrix_0x200(r);
    return 0;
  }
  const i32 height = c_sub(ps1_load<i32>(r + kHeight), ps1_load<i32>(r + kFallSpeed));
  ps1_store<i32>(r + kHeight, height);
  ps1_store<i32>(r + kFallSpeed, c_sub(ps1_load<i32>(r + kFallSpeed), 0x40000));
  set_y(r, c_sra(height, 16));
  const i32 ground = c_sub(Map_ground_height(r + kPos), 20);
  // With y growing downward, a larger y means the object has passed the resting height, 20 above
  // the ground. It is put exactly there and mode 2 follows.
  if (y_of(r) > ground) {
    RotMatrixX(1024, &matrix(r));  // lying on its side
    set_b(r, kMode, 2);
    set_y(r, ground);
    set_b(r, kStep, 0);
  } else {
    const i32 turn = b(r, kStep) * 16;
    RotMatrixX(turn, &matrix(r));
    RotMatrixY(turn, &matrix(r));
    // 13 steps of 16 turn the model 208 a frame, about 18 degrees. The byte wraps at 256, which is
    // 4096 or one full turn, so the spin does not jump.
    set_b(r, kStep, b(r, kStep) + 13);
  }
  St05_scale_model_matrix_0x200(r);
  return 0;
}
PC_R4_OVL(st05, St05_step_object_toss_tumble_and_land, PLACEHOLDER)

i32 St05_wait_object_interaction_target(Ps1Address r) {
  if (selected(r)) {
    set_b(r, kMode, 3);
    set_b(r, kState, 0);
  }
  selectable(r);
  // This word held the flight height before landing; it is zeroed after each registration.
  ps1_w32(r + kHitWord, 0);
  return 0;
}
PC_R4_OVL(st05, St05_wait_object_interaction_target, PLACEHOLDER)

i32 St05_step_player_request_45_then_free(Ps1Address r) {
  switch (b(r, kState)) {
    case 0:
      if (func_80042238(kPlayer) == 1) {
        script_player();
        set_b(r, kStep, 0);
        set_b(r, kState, 1);
      }
      break;
    case 1:
      ps1_w8(kPlayerScenePoseAddr + 0x20, 52);
      set_b(r, kState, 2);
      set_b(r, kStep, 0);
      break;
    case 2:
      // Counts 0 to 16 take 17 calls, and the object is hidden on the eighteenth.
      if (b(r, kStep) <= 16) {
        set_b(r, kStep, b(r, kStep) + 1);
      } else {
        hide(r);
        set_b(r, kState, 3);
        set_b(r, kStep, 0);
      }
      break;
    case 3:
      if (ps1_r8(kPlayer + 0xA7) & 0x80) {
        post(r, 69);
        // The picked-up flag is set along with the message, not when its window closes.
        set_flag(kFlagPicked);
        set_b(r, kState, 4);
      }
      break;
    case 4:
      if (!window0_open()) {
        func_80042314(kPlayer);
        Pool_defer_classE0_free(r);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_player_request_45_then_free, PLACEHOLDER)

}  // namespace st05

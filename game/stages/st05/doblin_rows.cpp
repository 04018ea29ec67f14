// Stage overlay 0x05: the companion animal `Doblin` by Marisk's talk point:
// its idle phases and hops, the talk scene and the short scene its selection
// starts, and the scripted moves scenes give it (standing, walking off, a
// dusty curve, a clip, and being kicked away).
#include <algorithm>

#include "console/gte/geom.h"
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

// Runs one companion record a frame at a time: the step routine saves the last position and
// angles, then calls the routine that the mode byte selects through a table in console memory. The
// idle cycles clips by phase and counter, sometimes hands over to the hop mode, and turns a
// selection by the player into mode 3 or 4. The talk is a chain of states, each writing the next
// state number and clearing the counters the next one reads. The talk and the short scene both end
// in back_to_rest. The scripted moves reuse the same state and count bytes, so they have to be
// entered with those at 0.
constexpr Ps1Address kModeTable = 0x80131868, kClipRows = 0x80131890, kBounceSpeeds = 0x801318B8;
constexpr Ps1Address kTalkStates = 0x801318D8, kProbe = 0x801318CC, kData10 = 0x801318C0;
constexpr Ps1Address kPushX = 0x80138098, kPushZ = 0x801380AC;
constexpr Ps1Address kSavedBlendWeight = 0x80138084, kSavedBlendBase = 0x80138034;
constexpr Ps1Address kCameraPitch = 0x800A396C;
constexpr Ps1Address kLocalCompanionCameraPoint = kGameLocalsAddr + 0x7E0;  // 12 bytes: i32 x, y, z
constexpr Ps1Address kPlayer = kPlayerRecordAddr;

// The idle and the hops read kCounter back as a signed byte, so a phase length has to stay below
// 128. kSceneCount is read unsigned, which the talk's hop needs to wait for count 170.
constexpr u32 kMode = 0x08, kState = 0x09, kSubStep = 0x0B, kHopPhase = 0x0C, kPhase = 0x0D, kCounter = 0x0E,
              kSceneCount = 0x0F;
// kSpeedY and kForward are the y and z entries of the i16 speed triple that starts at +0x44; the
// kicked flight uses all three.
constexpr u32 kSpeedY = 0x46, kForward = 0x48, kAccelY = 0x4E, kPitch = 0x54, kYaw = 0x56, kTurnStep = 0xB4;
constexpr u32 kJoint0 = 0x180, kPushing = 0x348;

i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
void set_h(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }
u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }

// A row is 8 bytes, the clip word and then the length in frames, so phase 2 reads its clip at +16
// and its length at +20.
u32 phase_clip(u32 phase) { return ps1_r32(kClipRows + 8 * phase); }
i32 phase_length(u32 phase) { return static_cast<i32>(ps1_r32(kClipRows + 8 * phase + 4)); }
i32 current_length(Ps1Address r) { return phase_length(static_cast<u32>(c_s8(b(r, kPhase)))); }
void start_clip(Ps1Address r, u32 clip) { func_800322A8(r, static_cast<i32>(clip), 0); }
// Leaves kCounter alone: a caller that wants the new phase timed from its start has to clear it.
void enter_phase(Ps1Address r, u32 phase) {
  set_b(r, kPhase, phase);
  start_clip(r, phase_clip(phase));
}
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
bool camera_moving() { return func_8003A13C() != 0; }
bool rand_bit(u32 mask) { return (static_cast<u32>(psyq_rand()) & mask) != 0; }

// Straight-line distance with height included: offsets of 96, 0 and 72 give 9216 + 5184 = 14400
// and a result of 120, which the talk counts as too close (under 128).
i32 distance_to_player(Ps1Address r) {
  i32 sum = 0;
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = c_sub(h(r, 0x14 + 2 * i), h(kPlayer, 0x14 + 2 * i));
    sum = c_add(sum, c_mul(d, d));
  }
  return SquareRoot0(sum);
}
i32 bearing_to_player(Ps1Address r) { return Bearing_between_svec(r + 0x14, kPlayer + 0x14); }
i32 bearing_from_player(Ps1Address r) { return Bearing_between_svec(kPlayer + 0x14, r + 0x14); }

// The 16.16 position is rebuilt with a zero fraction, so 3 becomes 0x30000. Call it after the i16
// position has its final value.
void fx_from_i16(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) ps1_store<i32>(r + 0x1C + 4 * i, c_sll(h(r, 0x14 + 2 * i), 16));
}
void i16_from_fx(Ps1Address r) { func_80030150(r + 0x1C, r + 0x14); }

// One hop frame: the vertical speed, take-off on count 3, landing on 11.
void hop_frame(Ps1Address r, i32 count) {
  // Callers run fall_step before this, so the take-off speed first acts on count 4. The steps on
  // counts 4 to 11 are -28, -20, -12, -4, 4, 12, 20 and 28: 64 units up, then back to the starting
  // height. The ground lookup on 11 corrects for uneven ground.
  if (count == 3) {
    set_h(r, kSpeedY, -36);
    set_h(r, kAccelY, 8);
  } else if (count == 11) {
    set_h(r, kSpeedY, 0);
    set_h(r, kAccelY, 0);
    set_h(r, 0x16, func_80048E6C(r));
  }
}
void fall_step(Ps1Address r) {
  // The speed changes before the position does, so a hop set to -36 with acceleration 8 moves 28
  // on its first frame, not 36.
  set_h(r, kSpeedY, h(r, kSpeedY) + h(r, kAccelY));
  set_h(r, 0x16, h(r, 0x16) + h(r, kSpeedY));
}

// A dust puff (effect kind 0x83) at the record, scattered by `spread` random
// draws (x, y, z in that order) when the pool has a slot.
void dust_at(Ps1Address r, bool spread) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 1;
  e.kind = 0x83;
  i32 x = h(r, 0x14), y = h(r, 0x16), z = h(r, 0x18);
  if (spread) {
    // The scatter is -15 to 16 on x and z. On y it is 0 to 15 and subtracted, so puffs rise from
    // the record's height and do not sink below it.
    x = x + (psyq_rand() & 31) - 15;
    y = y - (psyq_rand() & 15);
    z = z + (psyq_rand() & 31) - 15;
  }
  e.pos_a[0] = c_s16(x);
  e.pos_a[1] = c_s16(y);
  e.pos_a[2] = c_s16(z);
}

void scene_bytes(u8 active, u8 id) {
  ps1_w8(kSceneWorkAddr, active);
  ps1_w8(kSceneWorkAddr + 1, id);
}

// The end of the talk and the short scene: back to rest, the idle changing
// phase on its next frame.
void back_to_rest(Ps1Address r) {
  set_b(r, kMode, 1);
  ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) & ~0x20);
  // With the counter already at the phase length, the idle's equality test succeeds on its next
  // call. The length comes from the current phase, so kPhase must be valid here.
  set_b(r, kCounter, static_cast<u32>(current_length(r)));
  ps1_w8(kSceneWorkAddr + 1, 0);
  ps1_w8(kSceneWorkAddr, 0);
}

}  // namespace

i32 St05_step_downtown_contact_actor(Ps1Address r) {
  set_h(r, 0x15E, 0x4210);
  for (u32 i = 0; i < 3; ++i) {
    // Last frame's 16.16 position, angles and i16 position are copied before the mode routine
    // runs, because that routine may move the record.
    ps1_w32(r + 0x34 + 4 * i, ps1_r32(r + 0x1C + 4 * i));
    ps1_w16(r + 0x5C + 2 * i, ps1_r16(r + 0x54 + 2 * i));
    ps1_w16(r + 0x2C + 2 * i, ps1_r16(r + 0x14 + 2 * i));
  }
  stg::call({kModeTable, 1}, b(r, kMode), r, "companion mode table");
  // Bit 2 of the status byte is the drawn bit; func_80051B68 below is called whether it is set or
  // not.
  if (ps1_r8(r) & 2) func_8002C8CC(r, 48, 256, 0);
  func_80051B68(r, 3, -1, 0);
  return 0;
}

i32 St05_init_doblin(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  func_8002F9C4(r, 0);
  ps1_w32(r + 0x78, kProbe);
  ps1_w32(r + 0x10, kData10);
  // The ground height has to be in the i16 y before fx_from_i16 copies the position, or the 16.16
  // y would keep the spawn height.
  set_h(r, 0x16, func_80048E6C(r));
  set_b(r, kPhase, 0);
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, 512);
  for (u32 off : {0x48u, 0x50u, 0x58u}) set_h(r, off, 0);
  fx_from_i16(r);
  ps1_w32(r + 0x44, 0);
  ps1_w32(r + 0x4C, 0);
  set_h(r, kPitch, 0);
  set_h(r, kYaw, 1024);
  // Starting at the full length makes the first idle call choose a phase at once instead of
  // playing phase 0 through.
  set_b(r, kCounter, static_cast<u32>(phase_length(0)));
  start_clip(r, phase_clip(0));
  // This word is also entry 21 of the slot table (0x80138038 + 4 * 21), so slot-table calls with
  // that index reach this record.
  ps1_w32(kCompanionAddr, r);
  set_b(r, kMode, 1);
  return 0;
}

// Compares the count from before the increment with the phase length. On a match it picks the next
// phase, otherwise it advances the clip. The selection test comes last, so it overrides a phase or
// hop chosen in the same call.
i32 St05_step_doblin_idle(Ps1Address r) {
  const i32 old = c_s8(b(r, kCounter));
  set_b(r, kCounter, static_cast<u32>(old + 1));
  const i32 phase = c_s8(b(r, kPhase));
  if (old == current_length(r)) {
    switch (phase) {
      case 0:
        // Out of 16 equal chances, 4 go to phase 1, 9 play the sound and stay in phase 0, and 3
        // start the hop in mode 2. The second draw is made only when the first is nonzero, so
        // reordering the tests changes the random sequence.
        if (!rand_bit(3)) {
          enter_phase(r, 1);
        } else if (rand_bit(3)) {
          sound_at(r, 367);
        } else {
          set_b(r, kPhase, 4);
          set_b(r, kMode, 2);
          start_clip(r, phase_clip(4));
        }
        break;
      case 1: enter_phase(r, 2); break;
      case 2:
        // Phase 2 repeats with even odds, so the number of repeats has no fixed limit.
        if (rand_bit(1))
          start_clip(r, phase_clip(2));
        else
          enter_phase(r, 3);
        break;
      case 3:
        enter_phase(r, 0);
        sound_at(r, 367);
        break;
      default: break;
    }
    // The hop mode relies on this reset too, since its take-off and landing are timed from 0.
    set_b(r, kCounter, 0);
  } else {
    if (phase == 2 && old + 1 == 8) sound_at(r, 369);
    func_80032488(r);
  }
  if (ps1_r32(kPlayer + 0x184) == r) {
    // Clearing the word consumes the selection, so it starts a single scene.
    ps1_w32(kPlayer + 0x184, 0);
    enter_phase(r, 0);
    if (Sce_flag_test(1600)) {
      set_b(r, kSubStep, 0);
      set_b(r, kMode, 4);
    } else {
      // QUIRK: the player's drawn bit is toggled, not cleared; the talk's
      // end does not set it back.
      ps1_w8(kPlayer, ps1_r8(kPlayer) ^ 2);
      set_b(r, kMode, 3);
    }
    set_b(r, kState, 0);
    // Control bit 0x20 stays set on the player for the whole scene; back_to_rest clears it.
    ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) | 0x20);
  }
  return 0;
}

// Plays phase 4's clip while the hop moves the record, then returns to mode 1 and phase 0. The
// phase length must be above 11: at the final count the counter is cleared first, so hop_frame
// would see 0 and skip the landing.
i32 St05_step_actor_hop_with_sound(Ps1Address r) {
  func_80032488(r);
  fall_step(r);
  const i32 count = c_s8(b(r, kCounter)) + 1;
  set_b(r, kCounter, static_cast<u32>(count));
  if (count == 8) sound_at(r, 369);
  if (count == current_length(r)) {
    set_b(r, kPhase, 0);
    set_b(r, kCounter, 0);
    start_clip(r, phase_clip(0));
    set_b(r, kMode, 1);
  }
  hop_frame(r, c_s8(b(r, kCounter)));
  return 0;
}

i32 St05_run_doblin_scene(Ps1Address r) {
  // The clip advances here once per frame for every talk state, so the states themselves only
  // start clips.
  func_80032488(r);
  return stg::call({kTalkStates, 1}, b(r, kState), r, "companion talk state table");
}

i32 St05_step_doblin_scene_start(Ps1Address r) {
  switch (b(r, kSubStep)) {
    case 0:
      // Waits until func_80042238 returns 1 before putting the player in mode 3, action 0. The
      // byte at +0x448 is the clip field of his scene pose.
      if (func_80042238(kPlayer) != 1) break;
      ps1_w8(kPlayer + 0x448, 0);
      ps1_w8(kPlayer + 8, 3);
      ps1_w8(kPlayer + 9, 0);
      Sound_request_mix_fade(16);
      ps1_store<i16>(kCdVolumeLevel, 100);
      set_b(r, kSubStep, 1);
      break;
    case 1:
      // Sound command 11 is held back until the mixer fade requested in step 0 has finished.
      if (mix_fade_pending()) break;
      Sound_queue_command(11, 0, 0);
      set_b(r, kState, 1);
      set_b(r, kSubStep, 0);
      break;
    default: break;
  }
  return 0;
}

i32 St05_step_doblin_camera_hold(Ps1Address r) {
  scene_bytes(1, 0xFF);
  // The camera move reads its point as three words.
  const Ps1Address pt = kLocalCompanionCameraPoint;
  // The point is the midpoint between the joint and the player, then 96 units higher: x values of
  // 100 and 300 give 200. The division truncates toward zero.
  for (u32 i = 0; i < 3; ++i) ps1_store<i32>(pt + 4 * i, (h(r, kJoint0 + 2 * i) + h(kPlayer, 0x14 + 2 * i)) / 2);
  ps1_store<i32>(pt + 4, c_sub(ps1_load<i32>(pt + 4), 96));
  const i32 e = bearing_from_player(r), f = bearing_to_player(r);
  Camera_move_start_scene_hold(pt, 384, e - 1280, ps1_load<i32>(kCameraPitch));
  // The turn step is worked out once here and applied frame by frame in the spacing state.
  set_h(r, kTurnStep, func_80031BEC(r + 0x14, kPlayer + 0x14, h(r, kYaw), 128));
  start_clip(r, 20);
  if (distance_to_player(r) >= 128) {
    ps1_w32(r + kPushing, 0);
  } else {
    ps1_w32(r + kPushing, 1);
    // A sine of 4096 gives -168 * 4 = -672. The spacing state multiplies that by 256 for a 16.16
    // step, about 2.6 units a frame.
    ps1_store<i32>(kPushX, c_sra(c_mul(rsin(f), -168), 10));
    ps1_store<i32>(kPushZ, c_sra(c_mul(rcos(f), -168), 10));
  }
  set_b(r, kState, 2);
  return 0;
}

// Holds the talk until the camera has stopped and the player is at least 128 away. Until then it
// turns the companion toward him and, while he is too close, shifts his scene pose by the push
// words.
i32 St05_step_doblin_player_spacing(Ps1Address r) {
  const bool moving = camera_moving();
  if (!moving && distance_to_player(r) >= 128) {
    set_b(r, kState, 3);
    ps1_w8(kPlayer + 0x448, 130);
    set_b(r, kSceneCount, 0);
    start_clip(r, phase_clip(0));
    const i32 heading = bearing_from_player(r);
    // +0x442 is the heading in the player's scene pose. The companion gets the same heading less
    // half a turn (2048 of 4096), so the two face each other.
    set_h(kPlayer, 0x442, heading);
    set_h(r, kYaw, heading - 2048);
    return 0;
  }
  const i32 bearing = bearing_to_player(r);
  if (moving) {
    const i32 yaw = h(r, kYaw);
    const i32 d = c_angle(std::max(yaw, bearing) - std::min(yaw, bearing));
    // Beyond 130 the yaw moves by the stored step, otherwise it snaps to the bearing. With a step
    // of 128, yaw 1000 and bearing 1400 give 1128, 1256, 1384, then 1400.
    set_h(r, kYaw, d > 130 ? c_add(yaw, h(r, kTurnStep)) : bearing);
  } else {
    set_h(r, kYaw, bearing);
  }
  if (distance_to_player(r) < 128) {
    // Only x and z of the 16.16 scene pose are pushed; the i16 copy at +0x438 is then derived
    // again so both agree.
    ps1_store<i32>(kPlayer + 0x428, c_add(ps1_load<i32>(kPlayer + 0x428), c_mul(ps1_load<i32>(kPushX), 256)));
    ps1_store<i32>(kPlayer + 0x430, c_add(ps1_load<i32>(kPlayer + 0x430), c_mul(ps1_load<i32>(kPushZ), 256)));
    func_80030150(kPlayer + 0x428, kPlayer + 0x438);
    ps1_w8(kPlayer + 0x448, 13);
    set_h(kPlayer, 0x442, bearing_from_player(r));
  }
  return 0;
}

i32 St05_step_doblin_text_cue(Ps1Address r) {
  const u8 old = b(r, kSceneCount);
  set_b(r, kSceneCount, old + 1u);
  // Counting from 0, the text starts on the eighth call. The counters are cleared for the hop
  // state, which counts its own delay in kSceneCount.
  if (old != 7) return 0;
  func_80053A08(0, 4);
  set_b(r, kState, 4);
  set_b(r, kHopPhase, 0);
  set_b(r, kCounter, 0);
  set_b(r, kSceneCount, 0);
  return 0;
}

i32 St05_step_doblin_hop(Ps1Address r) {
  const u8 old = b(r, kSceneCount);
  set_b(r, kSceneCount, old + 1u);
  // The count keeps rising during the hops and must not wrap to 0, which would start the delay
  // over. The four phases take 19 + 12 + 12 + 6 = 49 calls, so it ends at 218; 86 calls is the
  // limit.
  if (old < 170) return 0;
  const i32 n = c_s8(b(r, kCounter));
  set_b(r, kCounter, static_cast<u32>(n + 1));
  switch (b(r, kHopPhase)) {
    case 0:
      fall_step(r);
      if (n == 18) {
        set_b(r, kCounter, 0);
        set_b(r, kHopPhase, 1);
        set_b(r, kPhase, 2);
        start_clip(r, ps1_r32(kClipRows + 16));
      }
      // On the call where n is 18 the counter has just been cleared, so this sees 0 and does
      // nothing; the landing was on 11.
      hop_frame(r, c_s8(b(r, kCounter)));
      break;
    case 1:
      if (n != 11) break;
      set_b(r, kCounter, 0);
      set_b(r, kHopPhase, 2);
      set_b(r, kPhase, 2);
      start_clip(r, ps1_r32(kClipRows + 16));
      ps1_w8(kPlayer + 0x448, 131);
      break;
    case 2:
      if (n != 11) break;
      set_b(r, kCounter, 0);
      set_b(r, kHopPhase, 3);
      set_b(r, kPhase, 3);
      start_clip(r, ps1_r32(kClipRows + 24));
      break;
    case 3:
      if (n != 5) break;
      set_b(r, kCounter, 0);
      set_b(r, kHopPhase, 4);
      enter_phase(r, 0);
      set_b(r, kState, 5);
      break;
    default: break;
  }
  return 0;
}

i32 St05_step_doblin_scene_flag(Ps1Address r) {
  // Flag 1601 is set only once the text window has closed.
  if (window0_open()) return 0;
  set_b(r, kState, 6);
  set_flag(1601);
  return 0;
}

i32 St05_finish_doblin_scene(Ps1Address r) {
  if (!camera_moving()) back_to_rest(r);
  return 0;
}

// Runs a whole message scene by state: hide the player and move the camera, show message 11, wait
// for the window to close, restore the camera, then show the player again. Each state polls the
// one thing it waits for.
i32 St05_step_message_0B_camera(Ps1Address r) {
  func_80032488(r);
  switch (b(r, kState)) {
    case 0: {
      scene_bytes(1, 0xFF);
      ps1_w8(kPlayer, ps1_r8(kPlayer) & ~2);
      const Ps1Address pt = kLocalCompanionCameraPoint;
      for (u32 i = 0; i < 3; ++i) ps1_store<i32>(pt + 4 * i, h(r, kJoint0 + 2 * i));
      ps1_store<i32>(pt + 4, c_sub(ps1_load<i32>(pt + 4), 32));
      Camera_move_start_scene_hold(pt, 256, 1024, c_add(ps1_load<i32>(kCameraPitch), 64));
      set_b(r, kState, 1);
      break;
    }
    case 1:
      if (camera_moving()) break;
      func_80053A08(0, 11);
      set_b(r, kState, 2);
      break;
    case 2:
      if (window0_open()) break;
      set_b(r, kState, 3);
      Camera_move_end_scene_restore();
      break;
    case 3: {
      if (camera_moving()) break;
      ps1_w8(kPlayer, ps1_r8(kPlayer) | 2);
      auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
      // The blend bytes come from words outside the record, so they must have been saved before
      // this scene runs.
      cam.blend_weight = ps1_r8(kSavedBlendWeight);
      cam.blend_base = ps1_r8(kSavedBlendBase);
      ps1_w32(kCameraRecordAddr + 0x30, ps1_r32(kCameraRecordAddr + 0x0C));
      back_to_rest(r);
      break;
    }
    default: break;
  }
  return 0;
}

i32 St05_step_actor_at_fixed_pose(Ps1Address r) {
  if (b(r, kState) != 0) {
    func_80032488(r);
    return 0;
  }
  // The 16.16 constants are x 1936 and z 4191; y is kept. Placement happens in state 0 alone, and
  // later calls just advance the clip.
  ps1_store<i32>(r + 0x1C, 0x7900000);
  ps1_store<i32>(r + 0x24, 0x105F0000);
  i16_from_fx(r);
  ps1_w8(r, ps1_r8(r) | 2);
  set_h(r, kYaw, 2048);
  set_b(r, kSceneCount, 0);
  start_clip(r, phase_clip(0));
  set_b(r, kState, 1);
  return 0;
}

i32 St05_step_actor_turn_and_advance_z(Ps1Address r) {
  switch (b(r, kState)) {
    case 0:
      start_clip(r, 20);
      set_h(r, kTurnStep, -128);
      set_b(r, kState, 1);
      return 0;
    case 1: {
      // The sum is cut to 16 bits before the sign test. From yaw 2048 at -128 a frame, the
      // sixteenth step reaches 0, which ends the turn with the yaw set to exactly 0.
      const i16 yaw = c_s16(h(r, kYaw) + h(r, kTurnStep));
      if (yaw > 0) {
        set_h(r, kYaw, yaw);
      } else {
        set_h(r, kYaw, 0);
        set_h(r, kForward, -1817);
        set_b(r, kState, 2);
      }
      break;
    }
    case 2:
      // The speed has 8 fraction bits, so -1817 moves z by about -7.1 units a frame.
      ps1_store<i32>(r + 0x24, c_add(ps1_load<i32>(r + 0x24), c_sll(h(r, kForward), 8)));
      i16_from_fx(r);
      break;
    default: break;
  }
  func_80032488(r);
  return 0;
}

i32 St05_play_doblin_animation_11(Ps1Address r) {
  if (b(r, kState) == 0) {
    start_clip(r, 17);
    set_b(r, kState, 1);
  } else {
    func_80032488(r);
  }
  return 0;
}

i32 St05_step_doblin_turning_trail(Ps1Address r) {
  const u8 count = b(r, kSceneCount);
  // Ends the turn begun at count 70. Yaw rises by 64 a frame and the test is strictly above 1024,
  // so it settles at 1088 after 17 steps.
  if (count != 70 && h(r, kYaw) > 1024) set_h(r, kTurnStep, 0);
  // Count 0 places the record and jumps to 2; counts 2 to 9 only animate. The count is a byte, so
  // when it wraps to 0 the record is placed at the start again.
  if (count == 0) {
    ps1_store<i32>(r + 0x1C, 0x5430000);
    ps1_store<i32>(r + 0x20, -65536);
    ps1_store<i32>(r + 0x24, 0x11A00000);
    i16_from_fx(r);
    set_h(r, kYaw, 0);
    set_h(r, kTurnStep, 0);
    set_b(r, kSceneCount, 2);
    return 0;
  }
  func_80032488(r);
  set_b(r, kSceneCount, count + 1u);
  if (count < 10) return 0;
  if (count == 70) {
    if (h(r, kYaw) <= 1024) {
      set_h(r, kTurnStep, 64);
      set_h(r, kYaw, h(r, kYaw) + 64);
    } else {
      set_h(r, kTurnStep, 0);
    }
  } else {
    set_h(r, kYaw, h(r, kYaw) + h(r, kTurnStep));
  }
  func_8002FEA4(r, 1280, 0, 0);
  dust_at(r, true);
  return 0;
}

// Throws the record along the player's heading with spin and gravity, bounces it twice at reduced
// speed and stops it on the third ground contact. Alongside that, the stage in kSceneCount runs
// the music change: request a fade, then queue command 11 when it is done.
i32 St05_step_tossed_bounce(Ps1Address r) {
  u8 stage = b(r, kSceneCount);
  if (stage == 0) {
    set_flag(66);
    start_clip(r, 22);
    const i32 w = h(kPlayer, 0x56);
    // Both shifts come to a quarter of the sine or cosine, so the speed is at most 1024. Positions
    // add the speed shifted by 12, which makes that 64 units a frame.
    set_h(r, 0x48, c_sra(c_sll(-rcos(w), 10), 12));
    set_h(r, 0x44, c_sra(c_sll(-rsin(w), 14), 16));
    set_h(r, 0x46, ps1_load<i16>(kBounceSpeeds));
    set_h(r, kAccelY, 128);
    set_b(r, kCounter, 0);
    stage = 1;
    set_b(r, kSceneCount, 1);
    ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) | 0x20);
    Sound_request_mix_fade(16);
    Scene_add_fade_step(3);
    ps1_store<i16>(kCdVolumeLevel, 100);
  } else if (stage == 1 && !mix_fade_pending()) {
    Sound_queue_command(11, 0, 0);
    stage = 2;
    set_b(r, kSceneCount, 2);
  }
  set_h(r, kPitch, h(r, kPitch) + 512);
  set_h(r, kYaw, h(r, kYaw) + 256);
  Actor_anim_step_pose(r);
  Actor_anim_unpack_pose(r);
  ps1_store<i16>(0x1F800128, h(r, kPitch));
  Actor_pose_build_yaw(r);
  set_h(r, 0x46, h(r, 0x46) + h(r, kAccelY));
  for (u32 i = 0; i < 3; ++i)
    ps1_store<i32>(r + 0x1C + 4 * i, c_add(ps1_load<i32>(r + 0x1C + 4 * i), c_sll(h(r, 0x44 + 2 * i), 12)));
  i16_from_fx(r);
  const u32 hits = func_8004B414(r);
  if (hits != 0) {
    sound_at(r, 297);
    if (hits & 0x1000) {
      const u8 count = b(r, kCounter);
      set_b(r, kCounter, count + 1u);
      // Contacts one and two take entries 1 and 2 of the bounce table, entry 0 being the launch.
      // The third clears speed and acceleration and returns before the completion test below.
      if (count >= 2) {
        for (u32 off : {0x44u, 0x48u, 0x4Cu, 0x50u}) ps1_w32(r + off, 0);
        set_h(r, kPitch, 0);
        return 0;
      }
      set_h(r, 0x46, ps1_load<i16>(kBounceSpeeds + 2 * (count + 1u)));
      // Horizontal speed drops to a quarter at each bounce: 1024, 256, 64.
      set_h(r, 0x44, h(r, 0x44) >> 2);
      set_h(r, 0x48, h(r, 0x48) >> 2);
      dust_at(r, false);
    }
    Contact_reflect_speed(r + 0x44, hits);
  }
  // Completion needs both the third ground contact and the queued sound command, in whichever
  // order they come; then the player's control bit 0x20 is released.
  if (b(r, kCounter) > 2 && stage > 1) {
    set_flag(1602);
    ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) & ~0x20);
  }
  return 0;
}

}  // namespace st05

PC_R4_OVL(st05, St05_step_downtown_contact_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_doblin, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_doblin_idle, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_hop_with_sound, PLACEHOLDER)
PC_R4_OVL(st05, St05_run_doblin_scene, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_doblin_scene_start, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_doblin_camera_hold, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_doblin_player_spacing, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_doblin_text_cue, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_doblin_hop, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_doblin_scene_flag, PLACEHOLDER)
PC_R4_OVL(st05, St05_finish_doblin_scene, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_message_0B_camera, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_at_fixed_pose, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_turn_and_advance_z, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_tossed_bounce, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_doblin_turning_trail, PLACEHOLDER)
PC_R4_OVL(st05, St05_play_doblin_animation_11, PLACEHOLDER)

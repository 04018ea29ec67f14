// Stage overlay 0x05: the title task's scenes played in downtown: the scene
// that hands the player over to play, a title script's set-up, the loading
// screen's background, the darkening ramp and talking-cadence cue handlers,
// the move within stage 5, and the three-phase intro with its walk-in, its
// hopping actor, its streamed part and the player's texture-cell cues.
#include <cstring>

#include "game/stage/objects/value_scripts.h"
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

constexpr Ps1Address kPlayer = kPlayerRecordAddr;

// Title work shared with the title task's scripts.
constexpr Ps1Address kTitlePlayerWord = 0x80137DA0, kTitleSceneFlag = 0x80137DBC, kTitleByteDF8 = 0x80137DF8;
// The loader background: a rectangle and a draw-mode primitive per display buffer.
constexpr Ps1Address kLoaderRects = 0x80137DC0, kLoaderModes = 0x80137DE0;
// The talk cadence's work.
constexpr Ps1Address kCadenceCounter = 0x80137DAC, kCadenceTalking = 0x80137DB0;
constexpr Ps1Address kCadenceFirst = 0x80137DB4, kCadenceSecond = 0x80137DB8;
// The cursor pair of the intro's cell cues, and its script tables.
constexpr stg::PlayerCellBlock kCursorPair{0x80137E00, stg::kHalfwordLayout, 0x8012F43C, 0x8012F448,
                                           stg::kHalfwordScript};

constexpr Ps1Address kTitleCameraScript = 0x8012E874, kTitleSpawn = 0x8012E7FC, kTitleCues = 0x8012EE28;
constexpr Ps1Address kIntroCameraScript = 0x8012EF50, kIntroCues = 0x8012F144;
constexpr Ps1Address kIntroCdCameraScript = 0x8012F154, kIntroCdCues = 0x8012F3B8;
constexpr Ps1Address kIntroHopperSpawn = 0x8012EF14, kIntroCueSpawn28 = 0x8012EF28, kIntroCueSpawn3C = 0x8012EF3C;
constexpr u32 kIntroStream = 0x20000006;
// The scripted pad's button masks the walk-in feeds: turn, forward, turn back.
constexpr u32 kTurnMask = 0x128, kForwardMask = 0x124, kTurnBackMask = 0x12A;

// Filled at the end of the hand-over as the start point for Camera_set_move_start.
constexpr Ps1Address kCameraPointLocal = kGameLocalsAddr + 0x7D0;  // 16 bytes: i32 x, y, z and a word

u8 b(Ps1Address a, u32 off) { return ps1_r8(a + off); }
void set_b(Ps1Address a, u32 off, u32 v) { ps1_w8(a + off, c_u8(v)); }
u32 frames(Ps1Address scene) { return ps1_r32(scene + 0x10); }
// The sum is cut to a byte, so 255 + 1 gives 0.
void add_to_b(Ps1Address a, u32 off, i32 d) { set_b(a, off, static_cast<u32>(b(a, off) + d)); }
// The address of an actor the scene has spawned, or 0 when the slot is empty. Callers test for 0
// before they write through it.
Ps1Address slot_word(Ps1Address scene, u32 slot) { return ps1_r32(scene + 0x24 + 4 * slot); }

void end_scene(Ps1Address scene) { ps1_w8(scene, 0); }
// Bit 1 of the player's first byte; the other bits are kept.
void player_drawn(bool on) { ps1_w8(kPlayer, on ? ps1_r8(kPlayer) | 2 : ps1_r8(kPlayer) & ~2); }
// Can only set bits. The walk-in's last step, which has to clear some, writes the byte itself.
void player_control(u8 set) { ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) | set); }
void player_cells(u8 first, u8 second) {
  ps1_w8(kPlayer + 0x168, first);
  ps1_w8(kPlayer + 0x169, second);
}
// The table address is read from the scene at +0xA4 on every call, so writing that word changes
// the whole set of handlers. It must be set before the first call, as the set-up functions here
// do.
void cue_handler(Ps1Address scene, u32 variant) {
  stg::call({ps1_r32(scene + 0xA4) + 4, variant}, 0, scene, "cue handler");
}
// The slot-0 actor moved on to its next mode, or restarted in its state 0.
// MENDED: an empty slot word (the actor's spawn found the pool full) is
// skipped; the console wrote into low memory.
void advance_slot0_mode(Ps1Address scene) {
  const Ps1Address a = slot_word(scene, 0);
  if (a == 0) return;
  add_to_b(a, 8, 1);
  set_b(a, 9, 0);
}
// One level below advance_slot0_mode: the state byte at +9 moves on and the step byte at +0x0A
// starts over, while the mode at +8 stays.
void next_state_slot0(Ps1Address scene) {
  const Ps1Address a = slot_word(scene, 0);
  if (a == 0) return;
  add_to_b(a, 9, 1);
  set_b(a, 0x0A, 0);
}

// The scene pose only, with control bit 0x10 (his mode is left alone).
void pose_with_take_bit(i32 x, i32 z, i32 yaw) {
  // Passes the player's current byte at +0x448 back in, so the snap to an exact spot leaves that
  // value as it was.
  write_player_pose(x, -1, z, yaw, ps1_r8(kPlayer + 0x448));
  player_control(0x10);
}

// Back to play after the intro: the player released, the camera behind him.
void intro_release(Ps1Address scene) {
  func_80042314(kPlayer);
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
  end_scene(scene);
}

}  // namespace

// Cues with nothing to do beyond the camera and script steps that their caller runs anyway.
i32 St05_idle_title_message_cue_1(Ps1Address) { return 0; }
i32 St05_idle_shared_title_cue(Ps1Address) { return 0; }

// Steps through the scene by the byte at +4: set up, wait for the player, play the script until
// its end or a skip, let text and music run out, then place the player for play. Each wait leaves
// the byte alone, so the same case is tried again on the next call.
i32 St05_finish_title_player_handoff(Ps1Address scene) {
  ps1_w32(kTitlePlayerWord, kPlayer);
  auto& w = ps1_rec<SceneWork>(scene);
  switch (b(scene, 4)) {
    case 0:
      Title_init_object_tables(scene);
      set_b(scene, 4, 1);
      break;
    case 1:
      if (func_80042238(kPlayer) != 1) break;
      ps1_w8(kPlayer + 8, 3);
      ps1_w8(kPlayer + 9, 0);
      ps1_w8(kPlayer + 0x448, 48);
      set_b(scene, 4, 2);
      break;
    case 2:
      // Cue 0xFF is the script's end. It is tested before the handler call, so no handler is
      // looked up for it.
      if (w.cue == 0xFF) {
        set_b(scene, 4, 3);
      } else if (Scene_check_skip_request() == 1 && (b(scene, 0x0A) & 1) != 0) {
        Moji_stop_slot(0);
        Cd_enqueue_2(0, 1, 0);
        set_b(scene, 4, 3);
      } else {
        cue_handler(scene, 0);
        Camera_step_scene_script();
        Scene_step_script_record();
      }
      break;
    case 3:
      if (window0_open()) break;
      Sound_request_mix_fade(16);
      set_b(scene, 4, 4);
      break;
    case 4:
      if (mix_fade_pending()) break;
      Sound_queue_command(7, 0, 0);
      set_b(scene, 4, 5);
      break;
    case 5: {
      ps1_w8(kCameraModeByte, 1);
      auto& p = ps1_rec<PlayerRecord>(kPlayer);
      // The same spot goes into the scene pose and, below, into the player's own 16.16 position
      // and angle, so that he stands there both as the scene leaves him and when play takes over.
      write_player_pose(1848, -1, 4835, 100, ps1_r8(kPlayer + 0x448));
      p.pos_fx[0] = c_sll(1848, 16);
      p.pos_fx[1] = c_sll(-1, 16);
      p.pos_fx[2] = c_sll(4835, 16);
      p.angle[1] = 100;
      // Has to come before the camera point is built, which reads p.pos, the whole-unit position
      // at +0x14.
      func_80030150(kPlayer + 0x1C, kPlayer + 0x14);
      p.state = c_u8(p.state + 1);
      player_drawn(true);
      ps1_store<i32>(kCameraPointLocal, p.pos[0]);
      ps1_store<i32>(kCameraPointLocal + 4, c_sub(p.pos[1], 150));
      ps1_store<i32>(kCameraPointLocal + 8, p.pos[2]);
      ps1_store<i32>(kCameraPointLocal + 12, 0);
      Camera_move_end_scene_restore();
      // The camera point is the player's position with 150 taken from y, so -1 becomes -151. The
      // angle is (100 + 2012) & 0xFFF = 2112, roughly half a turn from his own.
      Camera_set_move_start(kCameraPointLocal, 600, c_add(p.angle[1], 2012) & 0xFFF, 0);
      end_scene(scene);
      // MENDED: an empty slot word (its spawn found the pool full) is not
      // freed; the console freed a record at address 0.
      // Byte +0x0A is this scene's own: bit 0 allows the skip, bits 4 and 5
      // keep the actors (the intro uses it as its walk step).
      const u8 keep = b(scene, 0x0A);
      if ((keep & 0x10) == 0 && slot_word(scene, 0) != 0) Pool_defer_class40_free(slot_word(scene, 0));
      if ((keep & 0x20) == 0 && slot_word(scene, 1) != 0) func_80031824(slot_word(scene, 1));
      ps1_store<i16>(kCdVolumeLevel, 127);
      func_80042314(kPlayer);
      break;
    }
    default: break;
  }
  return 0;
}

i32 St05_init_title_scene_script(Ps1Address scene) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kTitleCameraScript);
  Scene_spawn_record(kTitleSpawn);
  ps1_w32(scene + 0xA4, kTitleCues);
  // Clears the byte at +0x0A among others, so a scene starts with the skip barred and with both
  // actors due to be freed, until something sets the bits.
  for (u32 i = 0x0A; i <= 0x0F; ++i) ps1_w8(scene + i, 0);
  ps1_w8(kTitleByteDF8, 0);
  ps1_w8(kTitleSceneFlag, 0);
  return 0;
}

void St05_draw_title_loader_background_tile() {
  const u32 buffer = ps1_r8(kScratchBufferIndex);
  // One block holds both primitives, the rectangle at 0 and the draw mode at 40. They are copied
  // from the set of the buffer being built, so the other buffer's set is left alone.
  const Ps1Address block = prim_take(80);
  std::memcpy(ps1_ptr<u8>(block), ps1_ptr<u8>(kLoaderRects + 16 * buffer), 16);
  std::memcpy(ps1_ptr<u8>(block + 40), ps1_ptr<u8>(kLoaderModes + 12 * buffer), 12);
  // Back minus front over the direct-colour page at (0, 0): the rectangle
  // darkens what is already drawn.
  SetDrawMode(ps1_ptr<u8>(block + 40), 0, 0, GetTPage(2, 2, 0, 0), nullptr);
  const Ps1Address entry = ps1_r32(kCurrentDisplayBuffer) + kDisplayBufferOtEntry1;
  ot_link_after(entry, block);
  // Linked second so that it stands ahead of the rectangle at the same entry; the blend mode has
  // to be in force before the rectangle is drawn.
  ot_link_after(entry, block + 40);
}

// Frame 0 sets the three colour bytes to 8 and each of frames 1-25 adds 3, ending at 8 + 75 = 83.
// Each step relies on the one before, so the function must run once on every frame.
i32 St05_step_title_scene_channel_ramp(Ps1Address scene) {
  const u32 f = frames(scene);
  if (f == 0) {
    if (const Ps1Address a = slot_word(scene, 0)) set_b(a, 9, 0);
    write_player_pose(1024, -1, 7936, 3072, 128);
    ps1_w8(kTitleSceneFlag, 1);
    // Both buffers' rectangles take the same step, otherwise the darkness would differ from one
    // displayed frame to the next.
    for (const Ps1Address r : {kLoaderRects, kLoaderRects + 16})
      for (u32 c = 4; c < 7; ++c) ps1_w8(r + c, 8);
    player_drawn(true);
  } else if (f <= 25) {
    for (const Ps1Address r : {kLoaderRects, kLoaderRects + 16})
      for (u32 c = 4; c < 7; ++c) add_to_b(r, c, 3);
  }
  const u8 cells = f > 64 ? 12 : 0;
  player_cells(cells, cells);
  return 0;
}

namespace {

// One flap of the talking mouth: the second value from the counter's phase,
// then the counter grows.
void flap(bool late) {
  const i16 counter = ps1_load<i16>(kCadenceCounter);
  // Each phase lasts three frames and the cycle 24. A counter of 14 gives 14 / 3 = 4, so the value
  // is 10, or 22 when late; phases 1, 3 and 7 give 0.
  const i32 phase = c_div(counter, 3) & 7;
  i16 v = 0;
  switch (phase) {
    case 2:
    case 5: v = late ? 10 : 6; break;
    case 0:
    case 4:
    case 6: v = late ? 22 : 10; break;
    default: v = 0; break;
  }
  ps1_store<i16>(kCadenceSecond, v);
  ps1_store<i16>(kCadenceCounter, c_s16(counter + 1));
}
// Also puts the counter back to 0, so the next stretch of talk starts at phase 0 and not where the
// last one broke off.
void talk_pause(i16 second) {
  ps1_w8(kCadenceTalking, 0);
  ps1_store<i16>(kCadenceCounter, 0);
  ps1_store<i16>(kCadenceSecond, second);
}

}  // namespace

// Picks a timetable by the scene byte at +9 (2, 4 or 7) and writes the two cadence values to the
// player's cells on every call. For other numbers the values last stored stay in use.
i32 Stg_step_scene_actor_cues(Ps1Address scene) {
  const u32 f = frames(scene);
  const u8 s = b(scene, 9);
  if (f == 0) {
    if (const Ps1Address a = slot_word(scene, 2)) {
      add_to_b(a, 0x0E, 1);
      set_b(a, 0x0D, 1);
    }
  } else if (f == 1) {
    talk_pause(0);
    ps1_store<i16>(kCadenceFirst, 0);
  }
  // Read after the frame 1 reset, so a flag left over from an earlier cue is already gone. On the
  // frames that start the talk it may still be 0, which is why those call flap themselves.
  const bool talking = ps1_r8(kCadenceTalking) != 0;
  if (s == 2) {
    if (f == 0) ps1_w8(kPlayer + 0x448, 129);
    ps1_store<i16>(kCadenceFirst, 6);
    // Talk runs on frames 15-24 and 45-124. Between them the second value rests at 0, and after
    // frame 125 it rests at 6.
    if (f == 15 || f == 45) {
      ps1_w8(kCadenceTalking, 1);
      flap(false);
    } else if (f == 25) {
      talk_pause(0);
    } else if (f == 125) {
      talk_pause(6);
    } else if (talking) {
      flap(false);
    }
  } else if (s == 4) {
    ps1_store<i16>(kCadenceFirst, 6);
    ps1_store<i16>(kCadenceSecond, 6);
  } else if (s == 7) {
    if (f == 0) ps1_w8(kPlayer + 0x448, 130);
    ps1_store<i16>(kCadenceFirst, 4);
    if (f == 10) {
      ps1_w8(kCadenceTalking, 1);
      flap(true);
    } else if (f == 60) {
      talk_pause(0);
    } else if (talking) {
      flap(true);
    }
  }
  player_cells(c_u8(ps1_load<i16>(kCadenceFirst)), c_u8(ps1_load<i16>(kCadenceSecond)));
  return 0;
}

// The spot and heading are fixed and only the area varies. Unlike the trial's exit, it starts from
// mode 0xFF and has no later step to answer the request.
void St05_set_stage_5_entry_request(i32 area) {
  auto& r = stage_change_request();
  r.mode = 0xFF;
  r.target_stage = 5;
  r.target_area = c_u8(area);
  r.x = 1024, r.y = -1, r.z = 7136;
  r.heading = 2048;
  r.place_flag = 0;
  r.fade_in = 255;
  r.fade_out = 255;
}

i32 St05_step_scene_entry_player_setup(Ps1Address scene) {
  if (b(scene, 5) == 0) {
    // The byte at +5 makes this happen once, however many calls the wait for the player takes.
    func_8002EE90(8, 0x80);
    set_b(scene, 5, 1);
  }
  if (b(scene, 5) != 1 || func_80042238(kPlayer) != 1) return 0;
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kIntroCameraScript);
  ps1_w32(scene + 0xA4, kIntroCues);
  ps1_store<i32>(scene + 0x0C, 0);
  place_player(1024, -1, 6400, 2048, 0);
  add_to_b(scene, 4, 1);
  set_b(scene, 5, 0);
  set_b(scene, 7, 0);
  // Run in the same call as the set-up, so the new camera and cue tables already govern this frame
  // and the intro does not start one frame late.
  Camera_step_scene_script();
  Scene_step_script_record();
  return 0;
}

// Walks the player by scripted pad input, so his own movement code does the turning and walking.
// Each leg ends with a snap to an exact pose, which removes the overshoot before the next leg
// starts.
i32 Stg_step_intro_player_walk(Ps1Address scene) {
  // Cleared first on every call, so a press lasts only for the frames that feed it.
  ps1_w16(kScriptedPadWord, 0);
  const u32 f = frames(scene);
  const i16 yaw = ps1_load<i16>(kPlayer + 0x56);
  // The offset points at a button mask in the player record, so the input follows whatever buttons
  // that record holds.
  auto feed = [](u32 mask) { ps1_w16(kScriptedPadWord, ps1_r16(kPlayer + mask)); };
  switch (b(scene, 0x0A)) {
    case 0:
      if (f == 60) set_b(scene, 0x0A, 1);
      break;
    case 1:
      // 1024 itself still has bit 0x400 set, so the turn goes on until the yaw is below it, say
      // 1010, and the pose then sets it to exactly 1024.
      if ((yaw & 0xC00) != 0) {
        feed(kTurnMask);
      } else {
        pose_with_take_bit(1024, 6400, 1024);
        set_b(scene, 0x0A, 2);
      }
      break;
    case 2:
      if (f == 130) set_b(scene, 0x0A, 3);
      break;
    case 3:
      if (ps1_load<i16>(kPlayer + 0x14) >= -448) {
        feed(kForwardMask);
      } else {
        pose_with_take_bit(-448, 6400, 1024);
        set_b(scene, 0x0A, 4);
      }
      break;
    case 4:
      if ((yaw & 0xFFF) <= 2048) {
        feed(kTurnBackMask);
      } else {
        pose_with_take_bit(-448, 6400, 2048);
        set_b(scene, 0x0A, 5);
      }
      break;
    case 5:
      add_to_b(kPlayer, 9, 1);
      set_b(scene, 0x0A, 6);
      break;
    case 6:
      // Waits for two things: the player's state back at 0 and the hopper's last step, 5, reached
      // at frame 260. Both walk-in functions must keep running for this to come true.
      if (b(kPlayer, 9) != 0 || b(scene, 0x0B) != 5) break;
      // Clears bits 0x20 and 0x40 and sets 0x40 again, so the net effect is to drop the 0x20 that
      // the phase step set.
      ps1_w8(kPlayer + 0xBD, (ps1_r8(kPlayer + 0xBD) & 0x9F) | 0x40);
      Cd_enqueue_4_id(kIntroStream);
      add_to_b(scene, 5, 1);
      break;
    default: break;
  }
  return 0;
}

// The moves are straight lines in the frame number. The steps change on exact frames such as 60,
// 92 and 112, so a frame without a call would leave the actor stuck in its step.
i32 Stg_step_intro_actor_motion(Ps1Address scene) {
  const i32 f = static_cast<i32>(frames(scene));
  const Ps1Address a = slot_word(scene, 0);
  switch (b(scene, 0x0B)) {
    case 0:
      if (f != 60) break;
      Scene_spawn_record(kIntroHopperSpawn);
      set_b(scene, 0x0B, 1);
      break;
    case 1: {
      // MENDED: with no hopper (its spawn found the pool full) only its move
      // is skipped; the steps still run so the walk-in goes on.
      if (a != 0) {
        // A hop of 512 units over 32 frames on the way in.
        const i32 lift = c_sra(c_mul(ps1_load<i16>(kSinTable + 2 * static_cast<u32>(f - 60)), 512), 12);
        // At frame 60 the line gives x 32768 / 32 = 1024 and z 8448; at frame 92 it gives 140 and
        // 7291.
        place_record(a, c_div(85808 - 884 * f, 32), c_sub(func_80048E6C(a), lift), c_div(339756 - 1157 * f, 32));
      }
      if (f == 92) {
        next_state_slot0(scene);
        set_b(scene, 0x0B, 2);
      }
      break;
    }
    case 2:
      // Takes over where the hop ended, 2800 / 20 = 140 and 145820 / 20 = 7291, and reaches -448
      // and 6520 at frame 112, the same spot the streamed part puts the actor on.
      if (a != 0)
        place_record(a, c_div(2800 - 588 * (f - 92), 20), func_80048E6C(a), c_div(145820 - 771 * (f - 92), 20));
      if (f == 112) {
        next_state_slot0(scene);
        set_b(scene, 0x0B, 3);
      }
      break;
    case 3:
      if (f != 230) break;
      next_state_slot0(scene);
      set_b(scene, 0x0B, 4);
      break;
    case 4:
      if (f == 260) set_b(scene, 0x0B, 5);
      break;
    default: break;
  }
  return 0;
}

i32 Stg_step_intro_scene_phase(Ps1Address scene) {
  auto& w = ps1_rec<SceneWork>(scene);
  // Latches the request at +6, so a press is not lost if the current sub-step does not look at it.
  if (Scene_check_skip_request() == 1) set_b(scene, 6, 1);
  const u8 sub = b(scene, 5);
  switch (sub) {
    case 0:
      add_to_b(kPlayer, 9, 1);
      set_b(scene, 5, 1);
      break;
    case 1:
      Hud_rows_clear();
      player_control(0x20);
      // Drops a skip latched during the first two sub-steps; from here on one is honoured.
      set_b(scene, 6, 0);
      set_b(scene, 5, 2);
      set_b(scene, 0x0A, 0);
      set_b(scene, 0x0B, 0);
      break;
    case 2:
      Stg_step_intro_player_walk(scene);
      Stg_step_intro_actor_motion(scene);
      // Tested after both walk-in steps, so a skip overrides a move to sub-step 3 made in the same
      // frame.
      if (b(scene, 6) == 1) {
        add_to_b(scene, 4, 1);
        set_b(scene, 5, 0);
      }
      break;
    case 3: {
      // The streamed part waits until the disc is reading, so its script counters start together
      // with the stream.
      if (Cd_is_reading() == 0) break;
      Scene_reset_script_counters();
      ps1_w32(kSceneCameraScriptAddr, kIntroCdCameraScript);
      ps1_w32(scene + 0xA4, kIntroCdCues);
      ps1_w16(kPlayer + 8, 0x103);
      player_drawn(false);
      player_control(0x10);
      write_player_pose(-512, -1, 6400, 2368, 48);
      if (const Ps1Address a = slot_word(scene, 0)) {
        place_record(a, -448, -1, 6520);
        const i16 angles[3] = {0, 320, 0};
        for (u32 i = 0; i < 3; ++i) ps1_store<i16>(a + 0x54 + 2 * i, angles[i]);
      }
      set_b(scene, 7, 0);
      set_b(scene, 5, 4);
      break;
    }
    case 4:
      if (w.cue == 0xFF) {
        add_to_b(scene, 4, 1);
        set_b(scene, 5, 0);
        break;
      }
      cue_handler(scene, 1);
      if (b(scene, 6) == 1) {
        add_to_b(scene, 4, 1);
        set_b(scene, 5, 0);
        // 2 tells St05_finish_intro_scene that the skip came in the streamed part; a skip in the
        // walk-in leaves 1.
        set_b(scene, 6, 2);
      }
      break;
    default: break;
  }
  // Uses the sub-step as it was on entry, so the camera also runs on the frame that ends the
  // phase.
  if (sub <= 4) Camera_step_scene_script();
  Scene_step_script_record();
  return 0;
}

i32 St05_finish_intro_scene(Ps1Address scene) {
  const u8 latch = b(scene, 6);
  // Played to its end: the release happens at once. A skip takes two calls instead, the clean-up
  // with +5 at 0 and the release with it at 1.
  if (latch == 0) {
    if (const Ps1Address a = slot_word(scene, 1)) func_80031824(a);
    intro_release(scene);
    return 0;
  }
  if (latch > 2) return 0;
  if (b(scene, 5) == 1) {
    intro_release(scene);
    return 0;
  }
  if (b(scene, 5) != 0) return 0;
  Fog_first_setup();
  // Skipped in the walk-in: every record and effect goes; skipped in the
  // streamed part: the effects of the main executable's kinds stay.
  func_8002EE90(latch == 1 ? 0x76 : 0x56, 0x80);
  Cd_enqueue_2(0, 1, 0);
  // A skipped walk-in leaves the player somewhere on his way, so he is put where the streamed part
  // would have had him. Otherwise he is already there and only his cells are brought back to
  // script pair 0.
  if (latch == 1) {
    place_player(-512, -1, 6400, 2368, 0);
  } else {
    St05_select_cursor_cue_scripts(0);
    St05_step_cursor_cue_scripts(kPlayer);
  }
  set_b(scene, 5, 1);
  return 0;
}

i32 St05_idle_intro_cue_0(Ps1Address) { return 0; }
i32 St05_idle_intro_cue_5(Ps1Address) { return 0; }
i32 St05_idle_intro_cue_6(Ps1Address) { return 0; }

// Changes between script pairs 1 and 2 on set frames. The step follows the choice in the same
// call, so a new pair shows on the frame it is picked.
i32 St05_step_intro_cursor_cues(Ps1Address scene) {
  switch (frames(scene)) {
    case 0:
      player_drawn(true);
      ps1_w8(kPlayer + 0x448, 136);
      St05_select_cursor_cue_scripts(1);
      break;
    case 20:
    case 50:
    case 80: St05_select_cursor_cue_scripts(2); break;
    case 40:
    case 70:
    case 100: St05_select_cursor_cue_scripts(1); break;
    default: break;
  }
  St05_step_cursor_cue_scripts(kPlayer);
  return 0;
}

i32 St05_finish_intro_cursor_cues(Ps1Address scene) {
  // Acts on the cue's first frame alone; a repeat would move the actor's mode on again.
  if (frames(scene) != 0) return 0;
  player_drawn(false);
  player_cells(0, 0);
  advance_slot0_mode(scene);
  return 0;
}

i32 St05_release_effect_pool_and_spawn_intro_actor(Ps1Address scene) {
  if (frames(scene) != 0) return 0;
  // The two effect banks lie end to end: 64 slots from the first.
  for (u32 i = 0; i < 2 * kEffectBank0.slots; ++i) func_80031988(kEffectBank0.first + i * kEffectBank0.size);
  Scene_spawn_record(kIntroCueSpawn28);
  return 0;
}

i32 St05_spawn_intro_actor_on_cue(Ps1Address scene) {
  if (frames(scene) == 0) advance_slot0_mode(scene);
  // The byte at +7 is a request: 1 asks for the spawn and 2 marks it done, so the actor is spawned
  // once however long the cue lasts.
  if (b(scene, 7) == 1) {
    Scene_spawn_record(kIntroCueSpawn3C);
    set_b(scene, 7, 2);
  }
  return 0;
}

// Has no frame test, so the mode moves on by one with each call.
i32 St05_advance_intro_actor_mode(Ps1Address scene) {
  advance_slot0_mode(scene);
  return 0;
}

void St05_select_cursor_cue_scripts(i32 n) { stg::Stg_select_script_pair(static_cast<u32>(n), kCursorPair); }

void St05_step_cursor_cue_scripts(Ps1Address player) { stg::Stg_step_player_cells(player, kCursorPair); }

}  // namespace st05

// The rows stand in order of address, not in the order of the definitions above.
PC_R4_OVL(st05, St05_idle_title_message_cue_1, 0x80101220)
PC_R4_OVL(st05, St05_finish_title_player_handoff, 0x80101420)
PC_R4_OVL(st05, St05_idle_shared_title_cue, 0x801016E8)
PC_R4_OVL(st05, St05_init_title_scene_script, 0x801019DC)
PC_R4_OVL(st05, St05_step_title_scene_channel_ramp, 0x801021F4)
PC_R4_OVL(st05, Stg_step_scene_actor_cues, 0x80102588)
PC_R4_OVL(st05, St05_set_stage_5_entry_request, 0x801028D0)
PC_R4_OVL(st05, St05_draw_title_loader_background_tile, 0x80102944)
PC_R4_OVL(st05, St05_step_scene_entry_player_setup, 0x80102AA8)
PC_R4_OVL(st05, Stg_step_intro_scene_phase, 0x80102BDC)
PC_R4_OVL(st05, St05_finish_intro_scene, 0x80102E3C)
PC_R4_OVL(st05, Stg_step_intro_player_walk, 0x8010301C)
PC_R4_OVL(st05, Stg_step_intro_actor_motion, 0x801032A0)
PC_R4_OVL(st05, St05_idle_intro_cue_0, 0x80103558)
PC_R4_OVL(st05, St05_step_intro_cursor_cues, 0x80103560)
PC_R4_OVL(st05, St05_finish_intro_cursor_cues, 0x80103610)
PC_R4_OVL(st05, St05_release_effect_pool_and_spawn_intro_actor, 0x80103660)
PC_R4_OVL(st05, St05_spawn_intro_actor_on_cue, 0x801036C8)
PC_R4_OVL(st05, St05_idle_intro_cue_5, 0x80103734)
PC_R4_OVL(st05, St05_idle_intro_cue_6, 0x8010373C)
PC_R4_OVL(st05, St05_advance_intro_actor_mode, 0x80103744)
PC_R4_OVL(st05, St05_select_cursor_cue_scripts, 0x80103768)
PC_R4_OVL(st05, St05_step_cursor_cue_scripts, 0x801037CC)

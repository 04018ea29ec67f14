/*
 * Plays a scripted scene in stage 0x18 and then sends the player on to another stage. A step byte
 * in the scene's work block takes it from waiting and loading, through the running script, to the
 * closing fade and the stage change. While the script runs, each frame calls the handler named by
 * the current cue record, then draws the colour overlay, steps the camera and steps the script.
 * The handlers act on chosen frames of their record, mostly the first, and set the area, the poses
 * of the spawned actors and the overlay words that the main step reads.
 */
#include "game/core/airship_takeoff.h"

#include "console/gpu/libgpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

using CueHandler = void(Ps1Address);

SceneWork& scene(Ps1Address w) { return ps1_rec<SceneWork>(w); }
u32 frame(Ps1Address w) { return scene(w).frames_in_record; }
u32 scene_word(Ps1Address w, u32 off) { return ps1_r32(w + off); }
void set_scene_word(Ps1Address w, u32 off, u32 v) { ps1_w32(w + off, v); }

// The actor of a scene slot. MENDED: a spawn that found its pool full left
// the slot word 0 and the rows wrote through console address 0; every write
// to a slot whose word is 0 is skipped, and the scene goes on without it.
class Actor {
 public:
  // The slot word is read once, when the object is made, so it must be made after the spawns to
  // see its actor.
  Actor(Ps1Address w, u32 slot) : a_(ps1_r32(w + offsetof(SceneWork, slots) + 4 * slot)) {}
  Ps1Address address() const { return a_; }
  // Nothing is read through a slot word of 0 either.
  u8 flag_byte() const { return a_ ? ps1_r8(a_) : 0; }
  // Bit 1 of the flags byte is drawn and bit 0 is live. Hiding keeps the live bit, while gone()
  // drops both, and live_and_drawn() is then needed to bring the actor back.
  Actor& drawn() { return flags(flag_byte() | 2); }
  Actor& hidden() { return flags(flag_byte() & ~2); }
  Actor& live_and_drawn() { return flags(flag_byte() | 3); }
  Actor& gone() { return flags(flag_byte() & ~3); }
  // State s, step 0: one halfword at the odd offset +0x09.
  Actor& state(u16 s) {
    // Little-endian order puts the state at +0x09 and a 0 at +0x0A, so setting a state also
    // restarts its step: state(11) stores the bytes 11 and 0.
    if (a_) rec_store<u16>(ps1_to_host(a_), 0x09, s);
    return *this;
  }
  Actor& x(i32 v) { return fx(0x1C, v); }
  Actor& y(i32 v) { return fx(0x20, v); }
  Actor& z(i32 v) { return fx(0x24, v); }
  Actor& yaw(i32 v) {
    if (a_) ps1_w16(a_ + 0x56, c_u16(v));
    return *this;
  }
  Actor& byte(u32 off, u8 v) {
    if (a_) ps1_w8(a_ + off, v);
    return *this;
  }
  // The colours lie 8 bytes apart, one for each joint: joint 3 is at 0x186 + 24 = 0x19E.
  Actor& joint_colour(u32 j, u16 v) {
    if (a_) ps1_w16(a_ + 0x186 + 8 * j, v);
    return *this;
  }

 private:
  Actor& flags(i32 v) {
    if (a_) ps1_w8(a_, c_u8(v));
    return *this;
  }
  Actor& fx(u32 off, i32 v) {
    // Positions are 16.16 fixed point, so the whole number goes in the upper half and any fraction
    // is reset to 0.
    if (a_) ps1_w32(a_ + off, static_cast<u32>(c_sll(v, 16)));
    return *this;
  }
  Ps1Address a_;
};

// The joints whose colours the scene sets and ramps.
constexpr u32 kRampJoints[] = {1, 3, 4, 6, 7, 15, 16, 17, 18, 19};
// Five bits a channel, giving 0x2108 and 0x2D6B. Scene_step_joint_color adds one to each channel
// up to 16, so these starts are 8 and 5 steps short of its end value.
constexpr u16 kJointGrey8 = 8 | 8 << 5 | 8 << 10, kJointGrey11 = 11 | 11 << 5 | 11 << 10;

void overlay_off(Ps1Address w) { set_scene_word(w, kTakeoffOverlayOn, 0); }

// An area cut and the scene's usual first-frame poses.
void cut_to_area_0_slot_0_state(Ps1Address w, u16 s) {
  // Meant for the first frame of a row, as callers test: repeated calls would file the request
  // again and hold slot 0 at step 0 of its state.
  Scene_set_takeoff_request(0);
  Actor(w, 0).drawn().state(s);
  Actor(w, 1).hidden();
  Actor(w, 2).hidden();
}

}  // namespace

void Scene_step_skeldane_takeoff(Ps1Address w) {
  SceneWork& s = scene(w);
  switch (ps1_r8(w + kSceneStep)) {
    case 0:
      // The scene holds here, trying again each frame, until this call gives a non-zero result.
      if (!func_80042238(kPlayerRecordAddr)) return;
      ps1_rec<PlayerRecord>(kPlayerRecordAddr).flags &= ~3;
      Cd_enqueue_4_id(kTakeoffXaStream);
      ps1_w8(w + kSceneStep, 1);
      return;
    case 1:
      if (!Cd_is_reading()) return;
      ps1_w8(w + kSceneStep, 2);
      // Thirty frames are counted down in step 2 once the disc is reading. The counter stays at 0
      // afterwards, and Scene_prepare_takeoff_entry_2 depends on that.
      s.unk_0c = 30;
      return;
    case 2:
      s.unk_0c = static_cast<u32>(c_sub(static_cast<i32>(s.unk_0c), 1));
      if (s.unk_0c != 0) return;
      ps1_w8(w + kSceneStep, 3);
      Fade_start_task(2);
      return;
    case 3:
      Scene_start_takeoff_script(w);
      ps1_w8(w + kSceneStep, 4);
      // Falls through so that the script's first frame runs in the same call that starts it.
      [[fallthrough]];
    case 4:
      // The script ends at a 0xFF byte under the cursor or on a skip request, but not while a fade
      // is still running.
      if (!fade_running() && (ps1_r8(s.cursor) == 0xFF || Scene_check_skip_request())) {
        Fade_start_task(10);
        ps1_w8(w + kSceneStep, 5);
      }
      // Steps 4 and 5 go on to the shared part below, so the scene keeps moving while the closing
      // fade covers it.
      break;
    case 5:
      if (!fade_running()) {
        StageChangeRequest& r = stage_change_request();
        r.mode = kRequestChange;
        r.target_stage = 0x1B;
        r.target_area = 6;
        r.place_flag = 0;
        r.x = -64;
        r.y = -1;
        r.z = 192;
        r.heading = 2048;
        r.fade_in = 2;
        r.fade_out = 0xFF;
        s.active = 0;
        Cd_enqueue_2(0, 1, 0);
        // Sets again the live bit that step 0 cleared along with the drawn bit; the drawn bit is
        // not set here.
        ps1_rec<PlayerRecord>(kPlayerRecordAddr).flags |= 1;
        func_80042314(kPlayerRecordAddr);
        Sce_flag_select_in_group(747);
        func_8001DA8C(85);
        Game_advance_pending_chapter();
      }
      break;
    default:
      return;
  }
  // The handler runs before the overlay is drawn, so colours it sets show in the same frame. The
  // script record is stepped last, after everything that uses the current one.
  Scene_run_takeoff_handler(w);
  if (scene_word(w, kTakeoffOverlayOn) != 0)
    Scene_draw_color_overlay(static_cast<i32>(scene_word(w, kTakeoffRed)), static_cast<i32>(scene_word(w, kTakeoffGreen)),
                             static_cast<i32>(scene_word(w, kTakeoffBlue)), static_cast<i32>(scene_word(w, kTakeoffRate)));
  Camera_step_scene_script();
  Scene_step_script_record();
}
PC_R4_FN(Scene_step_skeldane_takeoff, 0x80068DAC)

void Scene_start_takeoff_script(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kTakeoffCameraScript);
  // The cursor has to be set before the caller goes on to run a handler, which is looked up
  // through it.
  scene(w).cursor = kTakeoffCueScript;
  for (u32 i = 0; i < kTakeoffSpawnCount; ++i) Scene_spawn_record(kTakeoffSpawns + sizeof(SceneSpawnRecord) * i);
  overlay_off(w);
}
PC_R4_FN(Scene_start_takeoff_script, 0x80068CE0)

void Scene_run_takeoff_handler(Ps1Address w) {
  const SceneWork& s = scene(w);
  // A cue of 0xFF has no handler, so the record is not read for an address.
  if (s.cue == 0xFF) return;
  game_fn<CueHandler>(ps1_r32(s.cursor + offsetof(SceneCueRecord, handler_data)), "take-off cue handler")(w);
}
PC_R4_FN(Scene_run_takeoff_handler, 0x80068D64)

i32 Scene_set_takeoff_request(i32 area) {
  StageChangeRequest& r = stage_change_request();
  // This is a move to another area of stage 0x18, unlike the stage change that closes the scene.
  // The position and heading are zeroed so that nothing from an earlier request remains.
  r.mode = kRequestMove;
  r.target_stage = 0x18;
  r.target_area = c_u8(area);
  r.x = r.y = r.z = 0;
  r.heading = 0;
  r.place_flag = 0;
  r.fade_in = r.fade_out = 0xFF;
  return 0;
}
PC_R4_FN(Scene_set_takeoff_request, 0x800680BC)

void Scene_draw_color_overlay(i32 red, i32 green, i32 blue, i32 rate) {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  // Takes 80 bytes of the frame's primitive area for two primitives, the tile at +0 and its draw
  // mode at +40. The pointer is moved on at once so that later drawing cannot reuse the space.
  ps1_w32(kScratchPrimArea, p + 80);
  ps1_w8(p + 3, 3);
  // Code 0x62 is a semi-transparent tile of free size: colour, position 0,0 and size 320 by 240,
  // the three words counted in the tag above.
  ps1_w32(p + 4, 0x62000000u | (static_cast<u32>(blue) & 0xFF) << 16 | (static_cast<u32>(green) & 0xFF) << 8 |
                     (static_cast<u32>(red) & 0xFF));
  ps1_w32(p + 8, 0);
  ps1_w16(p + 12, 320);
  ps1_w16(p + 14, 240);
  // The rate goes to bits 5-6 of the texture page, the blend mode. Rate 2, as the colour ramp sets
  // it, gives 0x4F and subtracts the tile from the picture, so higher colour values mean a darker
  // screen.
  SetDrawMode(ps1_to_host(p + 40), 0, 0, (c_sll(rate, 5) & 0x1FFFE0) | 0x0F, nullptr);
  u32* entry = static_cast<u32*>(ps1_to_host(frame_current_buffer() + kDisplayBufferOtEntry1));
  AddPrim(entry, ps1_to_host(p));
  // AddPrim puts a primitive at the head of its entry, so the one added last is drawn first: the
  // blend mode takes effect before the tile.
  AddPrim(entry, ps1_to_host(p + 40));
}
PC_R4_FN(Scene_draw_color_overlay, 0x80068120)

i32 Scene_step_joint_color(Ps1Address actor, i32 joint) {
  const Ps1Address at = actor + 0x186 + 8 * static_cast<u32>(joint);
  u16 c = ps1_r16(at);
  // 0x4210 is 16 in each channel and 0x421 adds one to each. The stop is a test for equality, so
  // the start colour must be a grey of 16 or less to reach it.
  if (c != 0x4210) {
    c = c_u16(c + 0x421);
    ps1_w16(at, c);
  }
  return c;
}
PC_R4_FN(Scene_step_joint_color, 0x80068508)

void Scene_prepare_takeoff_entry_0(Ps1Address w) {
  if (frame(w) != 0) return;
  Scene_set_takeoff_request(0);
  Actor(w, 0).drawn().state(0);
}
PC_R4_FN(Scene_prepare_takeoff_entry_0, 0x80068244)

void Scene_prepare_takeoff_entry_1(Ps1Address w) {
  if (frame(w) != 0) return;
  Scene_set_takeoff_request(1);
  Actor(w, 0).hidden();
  // Slots 1 and 2 take over the picture from slot 0 with this cut to area 1.
  Actor(w, 1).drawn().state(11).x(-440).z(-400);
  Actor(w, 2).drawn().state(0);
  Actor(w, 3).drawn();
}
PC_R4_FN(Scene_prepare_takeoff_entry_1, 0x80068290)

// QUIRK: tests the start-delay counter, which is 0 by now, not the frame of
// its row: the cut is requested again on every frame of the row.
void Scene_prepare_takeoff_entry_2(Ps1Address w) {
  if (scene(w).unk_0c != 0) return;
  Scene_set_takeoff_request(2);
  Actor(w, 1).hidden();
  Actor(w, 2).hidden();
}
PC_R4_FN(Scene_prepare_takeoff_entry_2, 0x8006849C)

void Scene_step_takeoff_row_02(Ps1Address w) {
  if (frame(w) == 0) Actor(w, 2).drawn().yaw(2048).state(1).x(-350);
}
PC_R4_FN(Scene_step_takeoff_row_02, 0x80068344)

void Scene_step_takeoff_row_03(Ps1Address w) {
  Actor a(w, 1);
  switch (frame(w)) {
    case 0:
      a.drawn().x(-420).z(-200).state(1).yaw(3072);
      break;
    case 62:
      a.state(2);
      break;
    case 82:
      a.z(-190).byte(0x14B, 255).byte(0x14F, 255);
      break;
    case 121:
      a.state(3);
      break;
    case 210:
      a.state(4);
      // Sets the dark start colours of the same ten joints that Scene_step_color_ramp brightens
      // later.
      for (u32 j : {1u, 4u, 7u, 15u, 16u, 17u, 18u, 19u}) a.joint_colour(j, kJointGrey8);
      a.joint_colour(3, kJointGrey11).joint_colour(6, kJointGrey11);
      // Scene_step_color_ramp writes these four bytes the other way round on its first frame.
      a.byte(0x10B, 255).byte(0x117, 255).byte(0x143, 0).byte(0x147, 0);
      break;
    default:
      break;
  }
}
PC_R4_FN(Scene_step_takeoff_row_03, PLACEHOLDER)

void Scene_step_takeoff_row_06(Ps1Address w) {
  if (frame(w) != 0) return;
  Actor(w, 2).state(1);
  // Ends the darkening left on by the colour ramp, which does not turn its overlay off itself.
  overlay_off(w);
  Actor(w, 3).byte(0x0E, 128);
}
PC_R4_FN(Scene_step_takeoff_row_06, PLACEHOLDER)

void Scene_step_takeoff_row_07(Ps1Address w) {
  if (frame(w) == 0) {
    Actor(w, 2).x(-308).z(-380).state(2);
    Actor(w, 1).state(12).x(-420).yaw(0);
  } else if (frame(w) == 17) {
    Actor(w, 2).state(0).yaw(0);
  }
}
PC_R4_FN(Scene_step_takeoff_row_07, PLACEHOLDER)

void Scene_step_takeoff_row_08(Ps1Address w) {
  switch (frame(w)) {
    case 0:
      Actor(w, 1).byte(0x0D, 1).state(6).x(-200).z(-200).yaw(0);
      break;
    case 60:
      // The byte set on frame 0 is held for 60 frames; the colour ramp does the same with it from
      // frame 57 to 87.
      Actor(w, 1).byte(0x0D, 0);
      break;
    case 102:
      Actor(w, 2).state(3).yaw(2048);
      break;
    default:
      break;
  }
}
PC_R4_FN(Scene_step_takeoff_row_08, PLACEHOLDER)

void Scene_step_takeoff_row_09(Ps1Address w) {
  if (frame(w) == 0) Actor(w, 2).state(4).yaw(2048);
}
PC_R4_FN(Scene_step_takeoff_row_09, PLACEHOLDER)

void Scene_step_takeoff_row_0B(Ps1Address w) {
  if (frame(w) == 0) Actor(w, 2).state(5);
}
PC_R4_FN(Scene_step_takeoff_row_0B, PLACEHOLDER)

void Scene_step_takeoff_row_0C(Ps1Address w) {
  if (frame(w) == 0) Actor(w, 1).state(7);
}
PC_R4_FN(Scene_step_takeoff_row_0C, PLACEHOLDER)

void Scene_step_takeoff_row_0D(Ps1Address w) {
  if (frame(w) == 0) cut_to_area_0_slot_0_state(w, 1);
}
PC_R4_FN(Scene_step_takeoff_row_0D, PLACEHOLDER)

void Scene_step_takeoff_row_0E(Ps1Address w) {
  if (frame(w) != 0) return;
  Scene_set_takeoff_request(1);
  Actor(w, 0).hidden();
  Actor(w, 1).drawn();
  Actor(w, 2).drawn().state(6);
}
PC_R4_FN(Scene_step_takeoff_row_0E, PLACEHOLDER)

void Scene_step_takeoff_row_0F(Ps1Address w) {
  if (frame(w) == 0) cut_to_area_0_slot_0_state(w, 1);
}
PC_R4_FN(Scene_step_takeoff_row_0F, PLACEHOLDER)

void Scene_step_takeoff_row_10(Ps1Address w) {
  if (frame(w) != 0) return;
  Scene_set_takeoff_request(1);
  // Clears the live bit as well as the drawn one; row 11 restores both.
  Actor(w, 0).gone();
  Actor(w, 1).drawn().state(8);
  Actor(w, 2).drawn();
}
PC_R4_FN(Scene_step_takeoff_row_10, PLACEHOLDER)

void Scene_step_takeoff_row_11(Ps1Address w) {
  if (frame(w) != 0) return;
  Scene_set_takeoff_request(0);
  Actor(w, 0).live_and_drawn();
  Actor(w, 1).hidden();
  Actor(w, 2).hidden();
}
PC_R4_FN(Scene_step_takeoff_row_11, PLACEHOLDER)

void Scene_step_takeoff_row_12(Ps1Address w) {
  // Changes the step byte alone, so the actor stays in its present state, where state() would have
  // put the step back to 0.
  if (frame(w) == 0) Actor(w, 0).byte(0x0A, 2);
}
PC_R4_FN(Scene_step_takeoff_row_12, PLACEHOLDER)

void Scene_step_takeoff_row_13(Ps1Address w) {
  if (frame(w) == 0) {
    Scene_set_takeoff_request(1);
    Actor(w, 0).hidden();
    Actor(w, 1).drawn().x(-225).y(-5).z(-400).state(9).yaw(1024);
    Actor(w, 2).drawn();
  } else if (frame(w) == 50) {
    Actor(w, 1).drawn().state(10);
  }
}
PC_R4_FN(Scene_step_takeoff_row_13, PLACEHOLDER)

void Scene_step_takeoff_row_14(Ps1Address w) {
  if (frame(w) == 0) Actor(w, 2).state(7);
}
PC_R4_FN(Scene_step_takeoff_row_14, 0x80068CB8)

void Scene_step_color_ramp(Ps1Address w) {
  const u32 f = frame(w);
  Actor a(w, 1);
  if (f == 0) {
    Scene_set_takeoff_request(1);
    a.drawn().x(-423).z(-195).state(5).byte(0x10B, 0).byte(0x117, 0).byte(0x143, 255).byte(0x147, 255);
    Actor(w, 2).drawn();
    set_scene_word(w, kTakeoffOverlayOn, 1);
    set_scene_word(w, kTakeoffRed, 0);
    set_scene_word(w, kTakeoffGreen, 0);
    set_scene_word(w, kTakeoffBlue, 0);
    set_scene_word(w, kTakeoffRate, 2);
  } else if (f >= 14 && f <= 20) {
    // Scene_step_joint_color writes straight to the address it is given, so the empty slot has to
    // be ruled out here. The seven frames take a channel from 8 to 15, while one starting at 11
    // stops at 16.
    if (a.address())
      for (u32 j : kRampJoints) Scene_step_joint_color(a.address(), static_cast<i32>(j));
  } else if (f == 57) {
    a.byte(0x0D, 1);
  } else if (f == 87) {
    a.byte(0x0D, 0);
  } else if (f >= 90 && f <= 120) {
    // Adds 9 a frame from 0: frame 117 gives 252 and frame 118 would give 261, so it is held at
    // 255. Testing red is enough, since all three start at 0 and rise together.
    const u32 red = scene_word(w, kTakeoffRed) + 9;
    set_scene_word(w, kTakeoffRed, red);
    set_scene_word(w, kTakeoffGreen, scene_word(w, kTakeoffGreen) + 9);
    set_scene_word(w, kTakeoffBlue, scene_word(w, kTakeoffBlue) + 9);
    if (red > 254)
      for (u32 off : {kTakeoffRed, kTakeoffGreen, kTakeoffBlue}) set_scene_word(w, off, 255);
  }
}
PC_R4_FN(Scene_step_color_ramp, 0x8006854C)

void Scene_make_takeoff_pool_slot(Ps1Address w) {
  // A single frame is tested so that the slot is made once in the record.
  if (frame(w) == 10) pc_hook_st18_pool_slot_make(w);
}
PC_R4_FN(Scene_make_takeoff_pool_slot, 0x8006888C)

void Scene_idle_takeoff_hook(Ps1Address) {}
PC_R4_FN(Scene_idle_takeoff_hook, 0x80068DA4)

Ps1Address pc_hook_st18_pool_slot_make(Ps1Address w) {
  return game_fn<Ps1Address(Ps1Address)>(kSt18PoolSlotMaker, "stage 0x18 pool slot maker")(w);
}

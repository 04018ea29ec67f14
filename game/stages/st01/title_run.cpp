// Stage overlay 0x01, the self-playing title run: the area handler that starts
// scene 0x47, the scene with its XA audio and its hand-back to the title task,
// the sprite actor that drifts across the picture and the tall title picture
// drawn a row at a time between its fade bands.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st01/st01.h"

namespace st01 {
namespace {

// Plays the title picture as a scene that runs by itself. The area handler waits out a fade and
// asks for scene 0x47, whose step byte then queues the disc stream, waits for it, spawns the cast
// and runs cue rows until the end mark or a skip request. The sprite and the picture are actors
// reached through tables by their own mode and state bytes. Scene and cues share one countdown
// word, which is free for the cues because the stream wait ends before the first cue runs.
constexpr Ps1Address kAreaHandlers = 0x80100F08;
constexpr Ps1Address kSceneSpawn = 0x80100F1C;
constexpr Ps1Address kSceneCamera = 0x80100F30;
constexpr Ps1Address kSceneCues = 0x80100F7C;
constexpr Ps1Address kSpriteStates = 0x80100F8C;
constexpr Ps1Address kPictureModes = 0x80101094;
constexpr u32 kScene = 0x47;
constexpr u32 kStream = 0x2000001E;
constexpr u8 kCueEnd = 0xFF;
constexpr u8 kTitleRunBit = 0x80;

// SceneWork bytes of this scene.
constexpr u32 kStep = 0x04, kDone = 0x06, kCountdown = 0x0C;

SceneWork& scene_of(Ps1Address w) { return ps1_rec<SceneWork>(w); }
BackdropLayer& layer(u32 n) { return ps1_rec<BackdropLayer>(kBackdropLayersAddr + n * kBackdropLayerSize); }
i32 countdown(Ps1Address w) { return static_cast<i32>(ps1_r32(w + kCountdown)); }
void set_countdown(Ps1Address w, i32 n) { ps1_w32(w + kCountdown, static_cast<u32>(n)); }

// The scene's camera script, cue rows and spawn record; the spawned record.
Ps1Address setup_scene(Ps1Address w) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kSceneCamera);
  scene_of(w).cursor = kSceneCues;
  return Scene_spawn_record(kSceneSpawn);
}

// Frees what the scene made, stops the stream and hands slot 0 back to the
// title task with its next state.
void finish(Ps1Address w) {
  func_8002EE90(0x56, 0x80);
  Cd_enqueue_2(0, 1, 0);
  func_80042314(kPlayerRecordAddr);
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
  GameStateBlock& b = game_block();
  b.start_flags = c_u8(b.start_flags & ~kTitleRunBit);
  scene_of(w).active = 0;
  TitleWork& t = title_work();
  // The title state moves on before the reopen request below, so the reopened task finds the new
  // state and a zero sub-state.
  t.state = c_u8(t.state + 1);
  t.sub_state = 0;
  Thread_request_reopen(Title_run_task);
}

i8 sbyte(Ps1Address a) { return static_cast<i8>(ps1_r8(a)); }
void set_sbyte(Ps1Address a, i32 v) { ps1_w8(a, c_u8(v)); }
i16 half(Ps1Address a) { return ps1_load<i16>(a); }
void set_half(Ps1Address a, i32 v) { ps1_w16(a, c_u16(v)); }

}  // namespace

// The current area number picks the handler, which receives the area work record.
void Stg_title_run_entry() {
  stg::call({kAreaHandlers, 0}, static_cast<u32>(stg::area()), kAreaWorkAddr, "title run area handler");
}

// The byte at area + 4 is the step. Step 0 falls into step 1, so the fade is first tested in the
// call that started it; step 2 does nothing, which keeps the transition from being requested
// twice.
i32 Stg_title_start_sound(Ps1Address area) {
  switch (ps1_r8(area + 4)) {
    case 0:
      Fade_start_task(8);
      ps1_w8(area + 4, 1);
      [[fallthrough]];
    case 1:
      if (fade_running()) break;
      Scene_start_transition(kScene);
      ps1_w8(area + 4, 2);
      ps1_w8(kDisplayHold, 0);
      break;
    default: break;
  }
  return 0;
}

// Entries the stage's tables can name that do nothing.
i32 St01_idle_title_entry_1(Ps1Address) { return 0; }
i32 St01_idle_title_entry_2(Ps1Address) { return 0; }
i32 St01_idle_title_entry_3(Ps1Address) { return 0; }
i32 St01_idle_title_entry_4(Ps1Address) { return 0; }
i32 func_801002DC(Ps1Address) { return 0; }

// Runs as a cue of scene 0x47. Frame 0 of the record sets up the layers and the countdown; after
// frame 2200 layer 0 moves left one unit in every third call until it reaches -11. From 130 that
// is 141 moves, or 423 calls, if nothing else moves the layer.
i32 Title_step_intro_sprite_cues(Ps1Address w) {
  const u32 f = scene_of(w).frames_in_record;
  if (f == 0) {
    layer(0).flags = c_u8(layer(0).flags & ~2u);
    layer(0).int_x = 130;
    layer(2).speed_x = c_s16(layer(2).speed_x - 56);
    layer(1).speed_x = c_s16(layer(1).speed_x - 16);
    if (const Ps1Address a = scene_of(w).slots[0]) ps1_w16(a + 9, 1);  // state 1, step 0
    set_countdown(w, 3);
  }
  if (f == 2200) layer(0).flags = c_u8(layer(0).flags | 2);
  if (f > 2200 && ps1_r8(w + kDone) == 0) {
    const i32 left = c_sub(countdown(w), 1);
    set_countdown(w, left);
    if (left == 0) {
      set_countdown(w, 3);
      layer(0).int_x = c_s16(layer(0).int_x - 1);
      // Setting the done byte stops the countdown and the movement for later calls.
      if (layer(0).int_x <= -11) ps1_w8(w + kDone, 1);
    }
  }
  return 0;
}

i32 St01_start_scene_script(Ps1Address w) { return static_cast<i32>(setup_scene(w)); }

// Steps 0 to 3 return early, so cues, camera and script stay still until step 4 has set their data
// up. Step 4 falls into 5, and from there each call runs all three, including during the closing
// fade at step 10.
i32 St01_step_scene_47(Ps1Address w) {
  SceneWork& s = scene_of(w);
  auto step = [&] { return ps1_r8(w + kStep); };
  auto go = [&](u32 n) { ps1_w8(w + kStep, c_u8(static_cast<i32>(n))); };
  switch (step()) {
    case 0:
      if (func_80042238(kPlayerRecordAddr) == 1) {
        Camera_init_scene_motion(0, 0, 0);
        go(1);
      }
      return 0;
    case 1:
      Sound_stop_used_slots();
      Cd_enqueue_4_id(kStream);
      go(2);
      return 0;
    case 2:
      if (Cd_is_reading() != 0) {
        go(3);
        set_countdown(w, 5);
      }
      return 0;
    case 3: {
      const i32 left = c_sub(countdown(w), 1);
      set_countdown(w, left);
      if (left == 0) go(4);
      return 0;
    }
    case 4:
      Fade_start_task(2);
      setup_scene(w);
      go(5);
      [[fallthrough]];
    case 5:
      // The opening fade must be over before the end mark or a skip is accepted, so the two fades
      // do not overlap.
      if (!fade_running() && (ps1_r8(s.cursor) == kCueEnd || Scene_check_skip_request() != 0)) {
        Fade_start_task(10);
        go(10);
      }
      break;
    case 10: break;
    default: return 0;
  }
  if (s.cue != kCueEnd) stg::call({s.cursor, 0}, 1, w, "scene 0x47 cue row");
  Camera_step_scene_script();
  Scene_step_script_record();
  // The step is read again because the switch above may just have set it to 10.
  if (step() == 10 && !fade_running()) finish(w);
  return 0;
}

// ---- The sprite actor ----
i32 St01_idle_title_sprite_0(Ps1Address) { return 0; }

// Two signed counters slow the movement: x drops by 1 in every 4th call and y rises by 1 in every
// 5th. At y 220 only x goes on, down to -290; then the sprite waits 30 calls before it is handed
// to func_80031824.
i32 Stg_title_sprite_slide(Ps1Address a) {
  const Ps1Address c0 = a + 0x0C, c1 = a + 0x0D, x = a + 0x14, y = a + 0x16, step = a + kRecStep;
  switch (ps1_r8(step)) {
    case 0:
      set_sbyte(c0, 4);
      set_sbyte(c1, 5);
      ps1_w8(step, 1);
      break;
    case 1:
      set_sbyte(c0, sbyte(c0) - 1);
      if (sbyte(c0) <= 0) {
        set_sbyte(c0, 4);
        set_half(x, half(x) - 1);
      }
      set_sbyte(c1, sbyte(c1) - 1);
      if (sbyte(c1) <= 0) {
        set_sbyte(c1, 5);
        set_half(y, half(y) + 1);
      }
      // The x counter is left as it is, so the leftward pace carries on unbroken into step 2.
      if (half(y) > 219) ps1_w8(step, 2);
      break;
    case 2:
      set_sbyte(c0, sbyte(c0) - 1);
      if (sbyte(c0) <= 0) {
        set_half(x, half(x) - 1);
        if (half(x) < -289) {
          set_sbyte(c0, 30);
          ps1_w8(step, 3);
        } else {
          set_sbyte(c0, 4);
        }
      }
      break;
    case 3:
      set_sbyte(c0, sbyte(c0) - 1);
      if (sbyte(c0) <= 0) func_80031824(a);
      break;
    default: break;
  }
  return 0;
}

// The first call sets the record up and goes straight on to its state routine, so no frame is lost
// to set-up.
i32 Stg_title_sprite_update(Ps1Address a) {
  if (ps1_r8(a + kRecMode) == 0) {
    func_8002F9C4(a, 0);
    ps1_w8(a, c_u8(ps1_r8(a) | 2));
    const u16 scale[4] = {0x0020, 0x0020, 0x0020, 0x4210};
    for (u32 i = 0; i < 4; ++i) ps1_w16(a + 0x158 + 2 * i, scale[i]);
    ps1_w16(a + 0x56, 0x400);
    ps1_w32(a + 0x78, 0);
    ps1_w32(a + 0x10, 0);
    ps1_w8(a + kRecMode, 1);
  }
  stg::call({kSpriteStates, 1}, ps1_r8(a + kRecState), a, "title sprite state");
  func_800322A8(a, 0, 0);
  return 0;
}

// ---- The title picture ----
void St01_draw_title_strip(i32 y, i32 row, u32 colour) {
  // The unsigned compare turns negative rows into huge numbers, so one test rejects both ends, and
  // it comes before prim_take so blank rows use no packet space.
  if (static_cast<u32>(row) > 1023) return;
  const Ps1Address p = prim_take(40);
  const u32 v = static_cast<u32>(row) & 0xFF;
  // Nine words follow the tag word, which makes up the 40 bytes taken.
  ps1_w32(p, 9u << 24);
  // Code 0x2C is a textured four-point polygon; the 0x02 that the scroll passes turns it into
  // 0x2E, the semi-transparent form.
  ps1_w32(p + 4, (colour & 0xFFFFFF) | ((0x2C | (colour >> 24)) & 0xFF) << 24);
  const i32 xs[4] = {32, 287, 32, 287};
  const u32 us[4] = {0, 255, 0, 255};
  for (u32 k = 0; k < 4; ++k) {
    const Ps1Address at = p + 8 + 8 * k;
    set_half(at, xs[k]);
    set_half(at + 2, y + (k >= 2 ? 1 : 0));
    ps1_w16(at + 4, c_u16(static_cast<i32>(us[k] | v << 8)));
  }
  ps1_w16(p + 0x0E, 0x7C00);
  // Each texture page holds 256 rows. Row 300 gives page 1 + 21 = 22 with v 44, and 0x20 selects
  // additive blending.
  ps1_w16(p + 0x16, c_u16(((row >> 8) + 21) | 0x20));
  ot_link_after(ps1_r32(kCurrentDisplayBuffer) + kDisplayBufferOtEntry2, p);
}

i32 Stg_title_picture_init(Ps1Address r) {
  ps1_w8(r + kRecMode, 1);
  ps1_w8(r + kRecState, 0);
  // One halfword store clears both the step byte at 0x0A and the scroll divider at 0x0B.
  ps1_w16(r + 0x0A, 0);
  // The window is 176 rows tall, so from -190 its last row is -15 and the picture starts wholly
  // out of view.
  set_half(r + 0x1A, -190);
  return 0;
}

i32 Stg_title_picture_scroll(Ps1Address r) {
  const i32 top = half(r + 0x1A);
  for (i32 k = 0; k < 16; ++k) St01_draw_title_strip(32 + k, top + k, 0x02000000u | static_cast<u32>(k) * 0x080808u);
  for (i32 k = 16; k < 160; ++k) St01_draw_title_strip(32 + k, top + k, 0x02808080u);
  for (i32 k = 0; k < 16; ++k)
    St01_draw_title_strip(192 + k, top + 160 + k, 0x02000000u | (0x808080u - static_cast<u32>(k) * 0x080808u));
  const u8 divider = c_u8(ps1_r8(r + 0x0B) + 1);
  ps1_w8(r + 0x0B, divider);
  if (divider > 2) {
    ps1_w8(r + 0x0B, 0);
    set_half(r + 0x1A, top + 1);
  }
  // Past row 1023 no strip can be drawn any more, so the record is given up here.
  if (half(r + 0x1A) > 1023) func_800319F4(r);
  return 0;
}

// The mode byte picks the routine; the init routine sets it to 1, so it runs once.
i32 St01_dispatch_title_picture(Ps1Address r) {
  return stg::call({kPictureModes, 1}, ps1_r8(r + kRecMode), r, "title picture mode");
}

}  // namespace st01

PC_R4_OVL(st01, Stg_title_run_entry, 0x801001EC)
PC_R4_OVL(st01, Stg_title_start_sound, 0x8010022C)
PC_R4_OVL(st01, St01_idle_title_entry_1, 0x801002BC)
PC_R4_OVL(st01, St01_idle_title_entry_2, 0x801002C4)
PC_R4_OVL(st01, St01_idle_title_entry_3, 0x801002CC)
PC_R4_OVL(st01, St01_idle_title_entry_4, 0x801002D4)
PC_R4_OVL(st01, func_801002DC, 0x801002DC)
PC_R4_OVL(st01, Title_step_intro_sprite_cues, 0x801002E4)
PC_R4_OVL(st01, St01_start_scene_script, 0x80100400)
PC_R4_OVL(st01, St01_step_scene_47, 0x8010049C)
PC_R4_OVL(st01, St01_idle_title_sprite_0, 0x801006A0)
PC_R4_OVL(st01, Stg_title_sprite_slide, 0x801006A8)
PC_R4_OVL(st01, Stg_title_sprite_update, 0x8010080C)
PC_R4_OVL(st01, St01_draw_title_strip, 0x80100A70)
PC_R4_OVL(st01, Stg_title_picture_init, 0x801008FC)
PC_R4_OVL(st01, Stg_title_picture_scroll, 0x80100920)
PC_R4_OVL(st01, St01_dispatch_title_picture, 0x801008C0)

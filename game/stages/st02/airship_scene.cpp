// Stage overlay 0x02, the airship's departure and flight: the entry routines
// that pick the scene by story flag, the scene on its XA stream with its
// set-up, and the cue handlers that move the cast between areas 0-3, scroll
// the backdrop layers, wash the picture with the colour overlay, shake the
// camera and spray sparks and exhaust around the airship.
#include <initializer_list>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st02/airship.h"

namespace st02 {
namespace {

// Plays a scripted scene from a step machine held in the scene work record. Early steps wait for
// the player, the stream and a short countdown; then the set-up spawns the cast and points the
// cursor at the cue list. From there each call runs the current cue's handler first, then the
// camera script, the colour overlay, the shake and the script record, so what a handler writes
// takes effect in the same call. Handlers key on the cue's own frame number and leave layers,
// slots, overlay and shake mode as shared state that later cues inherit. A finished cue list or a
// skip request starts a fade, after which the next stage is requested.
constexpr Ps1Address kSceneFlags = 0x80106C28;  // u16 flag, u8 scene, u8; flag 0xFFFF ends
constexpr Ps1Address kSceneCamera = 0x80106C30, kSceneSpawns = 0x80107328, kSceneCues = 0x8010738C;
constexpr Ps1Address kShakeTable = 0x801074B4;  // six i16
constexpr Ps1Address kEyeOffsetX = 0x800BC7D0, kEyeOffsetY = 0x800BC7D4;
constexpr u32 kSpawnCount = 5, kSceneStream = 0x20000004;
constexpr u32 kSceneFlag = 0x600;
constexpr u8 kStage = 2, kNextStage = 3, kNextArea = 1;
constexpr u8 kCueEnd = 0xFF;
constexpr u8 kKeptAcrossAreas = 0x20;
// Byte and word offsets into the scene work record. The countdown word is left at 0 by step 3, and
// func_80101588 tests it later.
constexpr u32 kStep = 0x04, kCountdown = 0x0C;

u8 byte(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_byte(Ps1Address w, u32 off, u32 v) { ps1_w8(w + off, c_u8(v)); }

// The stage stays 2 and only the area changes; the scene's exit uses kRequestChange instead.
void move_to_area(u8 area) { stg::request_stage_move(kRequestMove, kStage, area); }

using stg::cue_frame, stg::cue_slot, stg::slot_state, stg::slot_shown, stg::slot_axis, stg::slot_yaw;

void place(Ps1Address w, u32 n, i32 x, i32 y, i32 z) {
  slot_axis(w, n, 0, x);
  slot_axis(w, n, 1, y);
  slot_axis(w, n, 2, z);
}
void show(Ps1Address w, std::initializer_list<u32> slots, bool on) {
  for (const u32 n : slots) slot_shown(w, n, on);
}
void hold(Ps1Address w, u32 n, u32 off, u8 v) { stg::slot_byte(w, n, off, v); }

// Backdrop layer k.
Ps1Address layer(u32 k) { return kBackdropLayersAddr + 56 * k; }
// Only the first byte of the 56-byte layer record is written. Position and speeds stay as stored,
// which is why handlers that switch a layer on often reset those as well.
void layers(std::initializer_list<u32> ks, bool on) {
  for (const u32 k : ks) ps1_w8(layer(k), on ? 3 : 0);
}
// Positions are 16.16 fixed point and this takes whole units: 240 is stored as 240 * 65536 =
// 15728640.
void layer_x(u32 k, i32 units) { ps1_store<i32>(layer(k) + 4, c_sll(units, 16)); }
void layer_y(u32 k, i32 units) { ps1_store<i32>(layer(k) + 8, c_sll(units, 16)); }
// Unlike layer_y, d is already in 16.16, so a step can be a fraction of a unit.
void layer_add_y(u32 k, i32 d) { ps1_store<i32>(layer(k) + 8, c_add(ps1_load<i32>(layer(k) + 8), d)); }
void speed_x(u32 k, i32 v) { ps1_w16(layer(k) + 0x20, c_u16(v)); }
void speed_y(u32 k, i32 v) { ps1_w16(layer(k) + 0x22, c_u16(v)); }
// The stored half-word is read back as signed so that negative speeds add correctly: -80 is held
// as 0xFFB0, and adding 11 gives -69. The sum is cut to 16 bits when stored.
void add_speed_x(u32 k, i32 d) { speed_x(k, ps1_load<i16>(layer(k) + 0x20) + d); }
void add_speed_y(u32 k, i32 d) { speed_y(k, ps1_load<i16>(layer(k) + 0x22) + d); }

// Nothing is drawn here. Stg_scene_step_start reads these bytes after the cue handler returns, and
// the wash then stays on through later cues until overlay_off.
void overlay(u8 r, u8 g, u8 b, u8 mode) {
  ps1_w8(kOverlayRed, r);
  ps1_w8(kOverlayGreen, g);
  ps1_w8(kOverlayBlue, b);
  ps1_w8(kOverlayBlend, mode);
  ps1_w8(kOverlayOn, 1);
}
void overlay_off() { ps1_w8(kOverlayOn, 0); }

// The rising sprite's byte +0x0D (its set-up may have found no free slot).
void rising_sprite_byte(u8 v) {
  if (const Ps1Address s = ps1_r32(kRisingSprite)) ps1_w8(s + 0x0D, v);
}

void free_effects() { func_8002EE90(0x40, 0x80); }

// Sparks on every eighth frame of the frame counter, whatever the row's count.
void sparks(Ps1Address w) {
  // Passes when the counter ends in binary 111, as at 7, 15 and 23. The counter is not the cue's
  // frame number, so the first spark of a cue can come up to seven frames in.
  if ((frame_counter() & 7) != 7) return;
  if (const Ps1Address a = cue_slot(w, 3)) Stg_fx7_spawn(a, 400, -100, 300, 1);
}
void follow_effect(Ps1Address w) {
  if (const Ps1Address a = cue_slot(w, 3)) Stg_fx_follow_spawn(a, 1000, 0, -500);
}

struct Emitter {
  i16 x, y, z;
};
// The points share one scratch vector, overwritten before each spawn call; the remaining arguments
// are the same for the whole list. Points that need different values take separate calls, as in
// Stg_scene_pair_start.
void emitters(std::initializer_list<Emitter> points, i32 n, i32 a, i32 c, i32 d, i32 e) {
  for (const Emitter& p : points) {
    ps1_w16(kAirshipLocals + 0, c_u16(p.x));
    ps1_w16(kAirshipLocals + 2, c_u16(p.y));
    ps1_w16(kAirshipLocals + 4, c_u16(p.z));
    Stg_particle_emitter_spawn_warmed(kAirshipLocals, n, a, c, d, e);
  }
}

// A record the set-up keeps for the scene: live and kept across areas.
Ps1Address keep(Ps1Address r, u8 kind) {
  // The record must be non-null, so callers test the pool's result first. The enable bits already
  // set are preserved by the OR.
  auto& h = ps1_rec<ObjectHeader>(r);
  h.flags = 1;
  h.enable = c_u8(h.enable | kKeptAcrossAreas);
  h.kind = kind;
  return r;
}

// The shake of the scene camera's eye by mode (mode 0 clears only the vertical offset).
void shake() {
  const u16 fc = frame_counter();
  // The table holds two runs: entries 0-3 for the vertical shake and 4-5 for the horizontal one.
  // With the counter at 6, mode 1 reads entry 2 (6 & 3) and mode 2 reads entry 4 (4 + (6 & 1)).
  // Entries are whole units, scaled by 65536 to 16.16.
  switch (ps1_r8(kShakeMode)) {
    case 1: ps1_store<i32>(kEyeOffsetY, c_mul(65536, ps1_load<i16>(kShakeTable + 2u * (fc & 3u)))); break;
    case 2: ps1_store<i32>(kEyeOffsetX, c_mul(65536, ps1_load<i16>(kShakeTable + 2u * (4u + (fc & 1u))))); break;
    case 0: ps1_store<i32>(kEyeOffsetY, 0); break;
    default: break;
  }
}

}  // namespace

// ---- Entry ----

i32 St02_set_scene_flag_600() {
  func_8001DA8C(kSceneFlag);
  ps1_w8(kAreaWorkAddr + 4, c_u8(ps1_r8(kAreaWorkAddr + 4) + 1));
  return 0;
}

// Rows are tried in table order and the first one whose flag tests true picks the scene, so row
// order is priority. Reaching the 0xFFFF end mark starts no transition, and the return value is 0
// either way.
i32 St02_start_transition_by_scene_flag() {
  if (ps1_r8(kAreaWorkAddr + 4) == 0) St02_set_scene_flag_600();
  for (Ps1Address row = kSceneFlags;; row += 4) {
    const u16 flag = ps1_r16(row);
    if (flag == 0xFFFF) return 0;
    if (Sce_flag_test(flag) != 0) {
      Scene_start_transition(ps1_r8(row + 2));
      return 0;
    }
  }
}

// The parameter carries an area number, not an address; only its low byte is used.
i32 St02_request_stage_2_entry(Ps1Address area) {
  move_to_area(c_u8(area));
  return 0;
}

// ---- The scene ----

i32 Stg_scene_init_script() {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kSceneCamera);
  // Spawn records are 20 bytes apart, so kSpawnCount must match the table's length; no end mark is
  // checked.
  for (u32 i = 0; i < kSpawnCount; ++i) Scene_spawn_record(kSceneSpawns + 20 * i);
  if (const Ps1Address s = func_80031618()) {
    ps1_w32(kRisingSprite, s);
    auto& h = ps1_rec<ObjectHeader>(s);
    h.flags = 1;
    h.kind = 1;
    ps1_w16(s + 0x1C, 80);
    ps1_w16(s + 0x1E, 64);
    // One half-word store sets bytes +0x0C and +0x0D to 1 on this little-endian machine. The
    // second is the byte that rising_sprite_byte switches later.
    ps1_w16(s + 0x0C, 0x0101);
  }
  if (const Ps1Address c = Pool_take_classC0_object()) ps1_w8(keep(c, 6) + 0x0F, 0);
  // Four records of kind 4, told apart by subtypes 10 to 13. If the pool returns none, that
  // subtype is skipped and the loop carries on.
  for (u8 sub = 10; sub <= 13; ++sub)
    if (const Ps1Address c = Pool_take_classC0_object()) ps1_rec<ObjectHeader>(keep(c, 4)).subtype = sub;
  ps1_w8(kShakeMode, 0);
  // The cursor has to be in place before this returns, because step 4 falls straight into step 5,
  // which reads through it in the same call.
  ps1_rec<SceneWork>(kSceneWorkAddr).cursor = kSceneCues;
  return 0;
}

// Steps 0 to 3 return early, so no cue, camera or overlay work happens until the set-up has run.
// Steps 4, 5 and 6 share the tail below the switch, which keeps the picture moving while the
// closing fade runs.
i32 Stg_scene_step_start(Ps1Address w) {
  SceneWork& s = ps1_rec<SceneWork>(w);
  switch (byte(w, kStep)) {
    case 0:
      // The scene holds here, asking again on each call, until the result is 1. The player flags
      // set next are changed back when the scene ends.
      if (func_80042238(kPlayerRecordAddr) != 1) return 0;
      stg::player_flags(0, 3);
      set_byte(w, kStep, 1);
      return 0;
    case 1:
      Cd_enqueue_4_id(kSceneStream);
      set_byte(w, kStep, 2);
      return 0;
    case 2:
      // Enqueuing the stream does not mean it has started, so this step waits for the drive to
      // report reading before the countdown is loaded.
      if (Cd_is_reading() == 0) return 0;
      ps1_w32(w + kCountdown, 20);
      set_byte(w, kStep, 3);
      return 0;
    case 3:
      // Loaded with 20 in the previous step and first lowered on the next call, so the fade starts
      // on the 20th call of this step. The word then stays at 0.
      ps1_w32(w + kCountdown, ps1_r32(w + kCountdown) - 1);
      if (ps1_r32(w + kCountdown) != 0) return 0;
      Fade_start_task(2);
      set_byte(w, kStep, 4);
      return 0;
    case 4:
      Stg_scene_init_script();
      set_byte(w, kStep, 5);
      [[fallthrough]];
    case 5:
      // While a fade is running neither the end of the list nor a skip is looked at, so the
      // opening fade completes first. Moving on to step 6 keeps the closing fade from being
      // started twice.
      if (!fade_running() && (ps1_r8(s.cursor) == kCueEnd || Scene_check_skip_request() != 0)) {
        Fade_start_task(10);
        set_byte(w, kStep, 6);
      }
      [[fallthrough]];
    case 6: break;
    default: return 0;
  }
  // The end-mark value has no handler to call, but the camera, overlay and shake below still run.
  if (s.cue != kCueEnd) stg::call_cue_handler(w);
  Camera_step_scene_script();
  // Sampled after the handler so its changes count, and kept because the final call uses it again
  // to choose the last argument of Cd_enqueue_2.
  const bool drawn = ps1_r8(kOverlayOn) != 0;
  if (drawn) Stg_draw_color_overlay(ps1_r8(kOverlayRed), ps1_r8(kOverlayGreen), ps1_r8(kOverlayBlue), ps1_r8(kOverlayBlend));
  shake();
  Scene_step_script_record();

  // Step 6 may have been set earlier in this same call, so this relies on fade_running being true
  // as soon as Fade_start_task returns; otherwise the scene would leave without its fade.
  if (byte(w, kStep) != 6 || fade_running()) return 0;
  stg::request_stage_move(kRequestChange, kNextStage, kNextArea);
  stage_change_request().fade_in = 2;
  Sce_flag_clear(kSceneFlag);
  Sce_flag_clear(0);
  s.active = 0;
  Cd_enqueue_2(0, 1, drawn ? 0xFFFFFF : 0);
  stg::player_flags(1, 0);
  func_80042314(kPlayerRecordAddr);
  return 0;
}

// ---- Cue handlers ----

i32 Stg_step_opening_actor_cues(Ps1Address w) {
  // The grey wash set on frame 0 needs no upkeep: it is drawn from the stored bytes until frame
  // 349 turns it off.
  switch (cue_frame(w)) {
    case 0:
      layers({2}, true);
      overlay(96, 96, 96, 1);
      layers({1, 0}, false);
      break;
    case 191:
      slot_shown(w, 3, true);
      place(w, 3, 0, 0, 1616);
      slot_state(w, 3, 2);
      break;
    case 349:
      rising_sprite_byte(0);
      overlay_off();
      stg::slot_half(w, 3, 0x15E, 0x1884);
      break;
    default: break;
  }
  return 0;
}

// The two cloud layers sink out of the picture as the rising sprite climbs
// and the overlay brightens over 180 frames.
i32 Stg_scene_phase_step(Ps1Address w) {
  // About 4/3 of a unit in 16.16 (87381 / 65536). Over 180 frames that is 239.999 units, which
  // takes the layers from 240 to just above 0 and the sprite from -250 to just past -10.
  constexpr i32 kRise = 87381;
  const u32 f = cue_frame(w);
  if (f == 0) {
    layers({0, 1}, true);
    layers({2}, false);
    layer_y(0, 240);
    layer_y(1, 240);
    stg::slot_half(w, 3, 0x15E, 0x4210);
    place(w, 3, 0, 0, 0);
    slot_state(w, 3, 6);
    ps1_store<i32>(kRisingSpriteY, c_sll(-250, 16));
    ps1_w8(kOverlayOn, 1);
    rising_sprite_byte(1);
  }
  // Frame 0 counts too, giving exactly 180 steps; from frame 180 on, positions and wash hold their
  // last values. The set-up above must come first, as the steps add to what it stored.
  if (f < 180) {
    layer_add_y(0, -kRise);
    layer_add_y(1, -kRise);
    const i32 y = c_add(ps1_load<i32>(kRisingSpriteY), kRise);
    ps1_store<i32>(kRisingSpriteY, y);
    // The arithmetic shift rounds down: after the first step y is about -248.67 and the sprite
    // gets -249.
    if (const Ps1Address s = ps1_r32(kRisingSprite)) ps1_w16(s + 0x1E, c_u16(c_sra(y, 16)));
    // Runs from 0 at frame 0 through 48 at frame 90 to 95 at frame 179; the division truncates, so
    // 96 is not reached.
    const u8 grey = c_u8(f * 96 / 180);
    overlay(grey, grey, grey, 1);
  }
  return 0;
}

i32 Stg_scene_link_flags_init(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  overlay_off();
  rising_sprite_byte(0);
  layers({10}, true);
  speed_y(10, 256);
  ps1_w8(layer(10) + 0x30, 1);
  layers({1, 0}, false);
  layers({7}, true);
  speed_y(7, 128);
  follow_effect(w);
  return 0;
}

// Both layers' y is put back to 0 because Stg_scene_phase_step moves them. Layer 0's sideways
// speed of -80 then carries on until another cue changes it.
i32 Stg_setup_flight_scene_3(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(1);
  free_effects();
  show(w, {0, 1, 2, 4}, true);
  slot_shown(w, 3, false);
  layers({0}, true);
  layer_y(0, 0);
  speed_x(0, -80);
  layers({1}, true);
  layer_y(1, 0);
  layers({7, 10}, false);
  return 0;
}

// A row with nothing to change: the scene step still runs the camera, overlay and shake around it,
// with whatever earlier cues left.
i32 St02_idle_flight_cue_4(Ps1Address) { return 0; }

i32 St02_cue_place_link24_actor_mode_0(Ps1Address w) {
  // Only axes 1 and 2 are written, so the slot keeps the x it already had.
  if (cue_frame(w) != 0) return 0;
  slot_axis(w, 0, 1, -371);
  slot_axis(w, 0, 2, -88);
  slot_state(w, 0, 0);
  return 0;
}

i32 St02_idle_flight_cue_6(Ps1Address) { return 0; }

i32 St02_place_flight_actor_and_step_modes(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    place(w, 0, -2367, -97, -352);
    slot_yaw(w, 0, 0);
    slot_state(w, 0, 1);
    slot_state(w, 1, 3);
  } else if (f == 108) {
    slot_state(w, 0, 2);
  }
  return 0;
}

i32 St02_cue_link24_mode_3_and_link28_mode_0(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) slot_state(w, 1, 0);
  if (f == 50) slot_state(w, 0, 3);
  return 0;
}

i32 St02_cue_link28_actor_modes_3_and_4(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 30) slot_state(w, 1, 3);
  if (f == 180) slot_state(w, 1, 4);
  return 0;
}

i32 St02_cue_link24_actor_mode_4(Ps1Address w) {
  if (cue_frame(w) == 0) slot_state(w, 0, 4);
  return 0;
}

// Byte +0x0D of slot 0 is 1 for frames 0 to 78 and cleared on 79, so the cue has to last that
// long. Layer 0 is stopped here and set moving again by St02_flight_scene_3_9_set_backdrop_x_step.
i32 St02_step_flight_actor_modes_5_and_3(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    slot_state(w, 0, 5);
    hold(w, 0, 0x0D, 1);
    slot_state(w, 1, 3);
    speed_x(0, 0);
  } else if (f == 79) {
    hold(w, 0, 0x0D, 0);
  }
  return 0;
}

i32 St02_flight_scene_3_9_set_backdrop_x_step(Ps1Address w) {
  if (cue_frame(w) == 0) speed_x(0, -80);
  return 0;
}

i32 St02_cue_link28_actor_mode_5(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 1, 5);
  speed_x(0, 80);
  return 0;
}

// Layer 10 is restarted from the origin with its speeds rewritten, so the shot does not depend on
// earlier scrolling. Sparks sit outside the frame test and are tried on each call, after frame 0
// has shown slot 3.
i32 Stg_step_scene_start_fx7(Ps1Address w) {
  if (cue_frame(w) == 0) {
    move_to_area(0);
    layers({10}, true);
    speed_x(10, 0);
    speed_y(10, 256);
    layer_x(10, 0);
    layer_y(10, 0);
    layers({7}, true);
    layers({1, 0}, false);
    show(w, {0, 1, 2, 4}, false);
    slot_shown(w, 3, true);
    free_effects();
    follow_effect(w);
  }
  sparks(w);
  return 0;
}

i32 Stg_scene_pair_spawn(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  layers({10}, false);
  move_to_area(1);
  slot_shown(w, 2, true);
  slot_shown(w, 3, false);
  // The wash outlasts this cue; St02_step_flight_effect_handoff is the one that turns it off and
  // hides slot 2 again.
  overlay(32, 32, 32, 2);
  free_effects();
  emitters({{-2010, -23, 2090}, {-1980, -100, 2190}}, 24, 0, 30, -3, 1);
  return 0;
}

i32 St02_step_flight_effect_handoff(Ps1Address w) {
  if (cue_frame(w) == 0) {
    move_to_area(0);
    overlay_off();
    slot_shown(w, 2, false);
    slot_shown(w, 3, true);
    free_effects();
    layers({10}, true);
    speed_x(10, 0);
    speed_y(10, 256);
    layer_x(10, 0);
    layer_y(10, 0);
    follow_effect(w);
  }
  sparks(w);
  return 0;
}

i32 St02_flight_scene_7_place_actors(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    layers({10}, false);
    move_to_area(1);
    layers({1, 0}, true);
    layers({7}, false);
    slot_shown(w, 0, true);
    place(w, 0, -2480, -97, -144);
    slot_shown(w, 1, true);
    slot_state(w, 1, 6);
    hold(w, 1, 0x0C, 1);
    slot_shown(w, 3, false);
    slot_shown(w, 4, true);
    free_effects();
  } else if (f == 200) {
    // Releases the byte set on frame 0, which happens only if the cue reaches its frame 200.
    hold(w, 1, 0x0C, 0);
  }
  return 0;
}

i32 St02_flight_scene_8_face_link24_actor_mode_6(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_yaw(w, 0, 1024);
  slot_state(w, 0, 6);
  return 0;
}

// Leaves layer 3 in place of layers 0, 1, 2 and 7; St02_flight_scene_A_set_actor_and_layer_flags
// swaps 0 and 1 back in.
i32 St02_flight_scene_9_set_layer_flags(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  layers({7, 2, 1, 0}, false);
  layers({3}, true);
  return 0;
}

i32 St02_flight_scene_A_set_actor_and_layer_flags(Ps1Address w) {
  if (cue_frame(w) == 0) {
    slot_shown(w, 0, false);
    layers({3}, false);
    slot_state(w, 1, 2);
    layers({1, 0}, true);
  }
  sparks(w);
  return 0;
}

i32 St02_idle_flight_cue_20(Ps1Address) { return 0; }

i32 Stg_scene_effect_step(Ps1Address w) {
  if (cue_frame(w) == 0) {
    move_to_area(0);
    layers({6}, true);
    layer_x(6, 0);
    layer_y(6, 0);
    speed_y(6, -512);
    slot_state(w, 3, 1);
    place(w, 3, 0, 0, 0);
    layers({1, 0}, false);
    show(w, {0, 1, 2, 4}, false);
    slot_shown(w, 3, true);
  }
  // Runs on frame 0 as well, after the speed is set to -512: frame 0 ends at -518 and frame 10 at
  // -578. The gain has no limit of its own, so the cue's length bounds it.
  add_speed_y(6, -6);
  sparks(w);
  return 0;
}

i32 St02_step_flight_actor_effect_cue(Ps1Address w) {
  if (cue_frame(w) == 0) {
    place(w, 3, 0, 0, 0);
    slot_state(w, 3, 3);
    speed_y(6, -128);
  }
  sparks(w);
  return 0;
}

i32 St02_step_flight_reset_and_effect_ramp(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    layer_x(6, 0);
    layer_y(6, 0);
    speed_x(6, -1024);
    speed_y(6, 0);
    slot_state(w, 3, 0);
    place(w, 3, 0, 0, 0);
    slot_yaw(w, 3, 0);
    free_effects();
  }
  // The speeds hold until frame 115, then change on each call. x goes from -1024 to -1013 at once
  // and first turns positive at frame 208 (94 steps of 11, giving 10), while y climbs from 0 by 33
  // a step.
  if (f >= 115) {
    add_speed_x(6, 11);
    add_speed_y(6, 33);
  }
  sparks(w);
  return 0;
}

// There is no frame-0 set-up: it builds on the x speed already stored in layer 6, so what it
// reaches depends on the cue played before it.
i32 St02_step_flight_accelerated_effect_ramp(Ps1Address w) {
  add_speed_x(6, 22);
  sparks(w);
  return 0;
}

i32 St02_flight_scene_C_2_spawn_fx7(Ps1Address w) {
  sparks(w);
  return 0;
}

i32 Stg_scene_enable_actor_with_fill(Ps1Address w) {
  if (cue_frame(w) == 0) {
    move_to_area(1);
    slot_shown(w, 2, true);
    free_effects();
    emitters({{-2010, -23, 2090}, {-1980, -100, 2190}, {-1940, -20, 2100}}, 24, 0, 30, -3, 1);
  }
  // Written on each call, not just on frame 0; the values are constant, so the repeats change
  // nothing. St02_activate_flight_scene_links clears the wash the same way.
  overlay(32, 32, 32, 2);
  return 0;
}

i32 St02_activate_flight_scene_links(Ps1Address w) {
  if (cue_frame(w) == 0) {
    show(w, {0, 1, 4}, true);
    slot_state(w, 1, 0);
    // Replaces the speed that the ramp cues built up in layer 6.
    speed_x(6, -80);
    speed_y(6, 0);
    free_effects();
  }
  overlay_off();
  return 0;
}

i32 St02_flight_scene_E_1_place_actor_mode_7(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 0, 7);
  place(w, 0, -2368, -97, -414);
  slot_yaw(w, 0, 0);
  return 0;
}

// Layers 8 and 9 start at the same place but move at 24 and 16, so they drift apart. The shake
// begun at frame 40 stays on until a later cue writes another mode, as Stg_step_scene_paired_sweep
// does.
i32 St02_step_flight_scene_layers(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    layers({6}, false);
    layers({8}, true);
    layer_x(8, 0);
    layer_y(8, 174);
    speed_y(8, 24);
    layers({9}, true);
    layer_x(9, 0);
    layer_y(9, 174);
    speed_y(9, 16);
  } else if (f == 40) {
    ps1_w8(kShakeMode, 2);
  }
  return 0;
}

// SceneWork's countdown is 0 once the scene plays, so this turns both layers off.
i32 func_80101588(Ps1Address w) {
  if (ps1_r32(w + kCountdown) == 0) layers({9, 8}, false);
  return 0;
}

i32 Stg_step_scene_paired_sweep(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    move_to_area(0);
    for (const u32 k : {4u, 5u}) {
      layers({k}, true);
      layer_x(k, 320);
      layer_y(k, 0);
      speed_x(k, -3723);
      speed_y(k, 0);
    }
    slot_shown(w, 3, true);
    slot_state(w, 3, 4);
    place(w, 3, 0, 0, 0);
    show(w, {0, 1, 2, 4}, false);
    ps1_w8(kShakeMode, 0);
  }
  // Sideways speed is -3723 for the 22 frames 0 to 21 and +3723 for the 22 frames 22 to 43, so the
  // two halves cancel. Vertical speed grows by 254 a frame to 22 * 254 = 5588, holds during the
  // return, and both stop at 44.
  if (f <= 21) {
    add_speed_y(4, 254);
    add_speed_y(5, 254);
  } else if (f == 22) {
    speed_x(4, 3723);
    speed_x(5, 3723);
  } else if (f == 44) {
    for (const u32 k : {4u, 5u}) {
      speed_x(k, 0);
      speed_y(k, 0);
    }
  }
  return 0;
}

i32 St02_flight_scene_12_place_actor_mode_5(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(2);
  layers({6}, true);
  speed_y(6, 0);
  layers({4, 5}, false);
  place(w, 3, 2000, -1400, -6000);
  slot_state(w, 3, 5);
  free_effects();
  return 0;
}

// The vertical shake starts here and lasts until the mode-9 cue writes 0. As the shake step runs
// after the handler, the eye's offset is cleared in that same call.
i32 St02_cue_entry_1_linked_actors(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to_area(1);
  show(w, {0, 1}, true);
  slot_state(w, 0, 8);
  slot_state(w, 1, 8);
  slot_shown(w, 4, true);
  ps1_w8(kShakeMode, 1);
  return 0;
}

i32 St02_flight_scene_13_1_two_actors_mode_9(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  slot_state(w, 0, 9);
  slot_state(w, 1, 9);
  ps1_w8(kShakeMode, 0);
  return 0;
}

i32 Stg_scene_pair_start(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    slot_shown(w, 1, false);
    emitters({{300, -500, 6400}}, 48, 1, 30, -3, 1);
    // Separate from the call above because this point takes -2 where the first takes -3.
    emitters({{-300, -400, 6400}}, 48, 1, 30, -2, 1);
    move_to_area(3);
  } else if (f == 59) {
    free_effects();
  }
  return 0;
}

// Slot 2 gets its state, yaw and position only on frame 0, while the wash is rewritten on each
// call.
i32 Stg_scene_start_actor_with_fill(Ps1Address w) {
  if (cue_frame(w) == 0) {
    move_to_area(1);
    slot_shown(w, 2, true);
    slot_state(w, 2, 2);
    slot_yaw(w, 2, 304);
    place(w, 2, -1944, 0, 2048);
    emitters({{-2030, -23, 2050}, {-2156, -10, 2030}, {-1990, 0, 2150}}, 16, 0, 30, -2, 1);
  }
  overlay(32, 32, 32, 2);
  return 0;
}

}  // namespace st02

// Each row pairs a function with its overlay address, so a function and its number must be moved
// together.
PC_R4_OVL(st02, St02_set_scene_flag_600, 0x80100204)
PC_R4_OVL(st02, St02_start_transition_by_scene_flag, 0x80100238)
PC_R4_OVL(st02, St02_request_stage_2_entry, 0x801002C8)
PC_R4_OVL(st02, Stg_step_opening_actor_cues, 0x80100450)
PC_R4_OVL(st02, Stg_scene_phase_step, 0x80100524)
PC_R4_OVL(st02, Stg_scene_link_flags_init, 0x80100694)
PC_R4_OVL(st02, Stg_setup_flight_scene_3, 0x80100728)
PC_R4_OVL(st02, St02_idle_flight_cue_4, 0x80100828)
PC_R4_OVL(st02, St02_cue_place_link24_actor_mode_0, 0x80100830)
PC_R4_OVL(st02, St02_idle_flight_cue_6, 0x8010086C)
PC_R4_OVL(st02, St02_place_flight_actor_and_step_modes, 0x80100874)
PC_R4_OVL(st02, St02_cue_link24_mode_3_and_link28_mode_0, 0x801008D8)
PC_R4_OVL(st02, St02_cue_link28_actor_modes_3_and_4, 0x80100914)
PC_R4_OVL(st02, St02_cue_link24_actor_mode_4, 0x80100950)
PC_R4_OVL(st02, St02_step_flight_actor_modes_5_and_3, 0x80100970)
PC_R4_OVL(st02, St02_flight_scene_3_9_set_backdrop_x_step, 0x801009D4)
PC_R4_OVL(st02, St02_cue_link28_actor_mode_5, 0x801009F4)
PC_R4_OVL(st02, Stg_step_scene_start_fx7, 0x80100A28)
PC_R4_OVL(st02, Stg_scene_pair_spawn, 0x80100B6C)
PC_R4_OVL(st02, St02_step_flight_effect_handoff, 0x80100C90)
PC_R4_OVL(st02, St02_flight_scene_7_place_actors, 0x80100D78)
PC_R4_OVL(st02, St02_flight_scene_8_face_link24_actor_mode_6, 0x80100E74)
PC_R4_OVL(st02, St02_flight_scene_9_set_layer_flags, 0x80100EA4)
PC_R4_OVL(st02, St02_flight_scene_A_set_actor_and_layer_flags, 0x80100EE4)
PC_R4_OVL(st02, St02_idle_flight_cue_20, 0x80100F80)
PC_R4_OVL(st02, Stg_scene_effect_step, 0x80100F88)
PC_R4_OVL(st02, St02_step_flight_actor_effect_cue, 0x801010D4)
PC_R4_OVL(st02, St02_step_flight_reset_and_effect_ramp, 0x80101154)
PC_R4_OVL(st02, St02_step_flight_accelerated_effect_ramp, 0x80101240)
PC_R4_OVL(st02, St02_flight_scene_C_2_spawn_fx7, 0x801012A0)
PC_R4_OVL(st02, Stg_scene_enable_actor_with_fill, 0x801012E8)
PC_R4_OVL(st02, St02_activate_flight_scene_links, 0x80101420)
PC_R4_OVL(st02, St02_flight_scene_E_1_place_actor_mode_7, 0x801014BC)
PC_R4_OVL(st02, St02_step_flight_scene_layers, 0x80101500)
PC_R4_OVL(st02, func_80101588, 0x80101588)
PC_R4_OVL(st02, Stg_step_scene_paired_sweep, 0x801015B0)
PC_R4_OVL(st02, St02_flight_scene_12_place_actor_mode_5, 0x8010176C)
PC_R4_OVL(st02, St02_cue_entry_1_linked_actors, 0x80101800)
PC_R4_OVL(st02, St02_flight_scene_13_1_two_actors_mode_9, 0x8010189C)
PC_R4_OVL(st02, Stg_scene_pair_start, 0x801018DC)
PC_R4_OVL(st02, Stg_scene_start_actor_with_fill, 0x801019DC)
PC_R4_OVL(st02, Stg_scene_init_script, 0x80101B2C)
PC_R4_OVL(st02, Stg_scene_step_start, 0x80101CC0)

/*
 * Runs one game state as a chain of sub-states held in the state block: hold the player and queue
 * the pack, start the overlay, run it once a frame, then load pack 23 and go back to play. Each
 * step stays put until what it polls is ready: the mixer fade byte at zero, the CD idle, the fade
 * word clear. The overlay steers the chain through its frame result, and a negative one sends it
 * back to the loading step. Scene_view_draw stands apart from the chain: it sets up scratch values
 * and draws the room block from an orbiting view.
 */
#include "game/core/support_screen.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

constexpr u8 kPlayerHeld = 0x40;

bool supervisor_idle() { return ps1_r8(kMixerFadeByte) == 0; }
bool fade_runs() { return ps1_r16(kFadeBusyWord) != 0; }

// The places whose car scene has a pack of its own.
u32 support_pack() {
  const u16 place = ps1_r16(kGameStateBlockAddr + 0x50);
  return place == 0x0603 || place == 0x0B13 || place == 0x061B ? kSupportPackAlt : kSupportPack;
}

// Touches bit 0x40 alone, so the other control bits survive. Sub-state 0 sets it again each frame
// it waits, which changes nothing, and sub-state 7 clears it.
void player_hold(bool on) {
  const Ps1Address at = kPlayerRecordAddr + kPlayerControlOffset;
  ps1_w8(at, on ? ps1_r8(at) | kPlayerHeld : ps1_r8(at) & ~kPlayerHeld);
}

}  // namespace

void Support_screen_state(Ps1Address block) {
  GameStateBlock& b = ps1_rec<GameStateBlock>(block);
  switch (b.sub_state) {
    case 0:
      player_hold(true);
      if (supervisor_idle()) {
        Cd_enqueue_7_file(support_pack());
        Fade_start_task(23);
        Sound_request_mix_fade(16);
        ++b.sub_state;
      }
      Game_step_frame();
      break;
    case 1:
      if (ps1_r32(kSkipDrawWord) == 0) {
        Game_step_frame();
        break;
      }
      b.sub_state = 2;
      break;
    case 2:
      // Also the way back in after a negative overlay result. Sounds, text and screen effects are
      // stopped before the pack is queued.
      if (!supervisor_idle()) break;
      Sound_stop_used_slots();
      Sound_key_off_voices_15_to_23();
      Moji_work_stop_all();
      Screen_fx_clear_slots();
      Cd_enqueue_6(support_pack());
      ++b.sub_state;
      break;
    case 3:
      // The init hook jumps to a fixed address inside the overlay, so the load has to be over
      // first.
      if (Cd_is_busy()) break;
      pc_hook_support_init();
      Light_fixed_models();
      ++b.sub_state;
      break;
    case 4:
      if (fade_runs()) break;
      Fade_start_task(1);
      ++b.sub_state;
      [[fallthrough]];
    case 5: {
      const i32 r = pc_hook_support_frame();
      // Zero keeps the overlay running; a positive result is passed on as the take-off request's
      // argument.
      if (r == 0) break;
      if (r < 0) {
        b.sub_state = 2;  // the overlay and its pack again, for the new place
        break;
      }
      Cd_enqueue_7_file(23);
      Game_request_skeldane_takeoff(r);
      Sound_request_mix_fade(16);
      Fade_start_task(21);
      ++b.sub_state;
      break;
    }
    case 6:
      if (!supervisor_idle()) break;
      Moji_work_stop_all();
      Screen_fx_stop(-1);
      Cd_enqueue_6(23);
      ++b.sub_state;
      break;
    case 7:
      if (fade_runs() || Cd_is_busy()) break;
      player_hold(false);
      Camera_scene_reset();
      // With a stage change pending, play resumes at sub-state 6, and neither the fade nor the
      // area music is started here.
      if (stage_change_request().mode != kRequestNone) {
        b.state = kStatePlay;
        b.sub_state = 6;
        break;
      }
      Fade_start_task(1);
      b.state = kStatePlay;
      b.sub_state = 1;
      Music_start_area_sequence();
      break;
    default:
      break;
  }
}
PC_R4_FN(Support_screen_state, 0x80016160)

void pc_hook_support_init() { game_fn<void()>(kSupportInitEntry, "support overlay init")(); }
PC_R4_FN(pc_hook_support_init, PLACEHOLDER)

i32 pc_hook_support_frame() { return game_fn<i32()>(kSupportFrameEntry, "support overlay frame")(); }
PC_R4_FN(pc_hook_support_frame, PLACEHOLDER)

void Scene_view_draw(Ps1Address point, i32 distance, i32 yaw, i32 pitch) {
  if (ps1_r32(kNoTextWord) != 0) return;
  scratch<u8>(kScratchPrimMode) = ps1_r8(0x800C0DE6);
  Camera_build_orbit_matrix(point, distance, yaw, pitch);
  gte_load_view();
  const Ps1Address pos = kPlayerRecordAddr + 0x14;
  gte_vec(0, static_cast<i16>(ps1_r16(pos)), static_cast<i16>(ps1_r16(pos + 2)), static_cast<i16>(ps1_r16(pos + 4)));
  pc_gte_cmd(kGteMvmvaRtv0Tr);
  scratch<i32>(kScratchPlayerView) = gte_mac(1);
  scratch<i32>(kScratchPlayerSection5) = gte_mac(2);
  scratch<i32>(kScratchPlayerDepth) = gte_mac(3);
  scratch<u32>(kScratchSeeThrough) = ps1_r8(kSceneWorkAddr) == 0 ? 0x02000000u : 0;
  scratch<i32>(kScratchPlayerSection5) = c_add(scratch<i32>(kScratchPlayerDepth), 370);
  std::memcpy(&scratch<u8>(kScratchModelDepthCue), ps1_to_host(kLiveEnvironmentAddr), 32);
  std::memcpy(&scratch<u8>(kScratchModelSplitIndex), ps1_to_host(kSplitIndexBlockAddr), 32);
  // Zero applies to the room block alone; the value goes back to 1 right after it is drawn.
  scratch<i16>(kScratchSplitDepth) = 0;
  scratch<u32>(kScratchModelOrigin) = 0;
  Model_draw_block_mode1(kSupRoomBlock, 0);
  scratch<i16>(kScratchSplitDepth) = 1;
}
PC_R4_FN(Scene_view_draw, PLACEHOLDER)

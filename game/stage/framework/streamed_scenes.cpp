/*
 * Plays a scene in three steps kept in SceneWork: set-up, run and finish, each called once a frame
 * and advanced by to_step. Set-up quiets the sound, pauses the stage, starts a first script and
 * waits for the disc stream; run plays the second script until its end mark or a skip; finish
 * undoes the set-up behind a fade. The flags byte carries a skip request from set-up into run.
 */
#include "game/stage/framework/streamed_scenes.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/cue_slots.h"

namespace stg {
namespace {

// SceneWork bytes of these scenes: step +4, sub-step +5, flags +0x0A (bit 0
// a skip asked for during the set-up, bit 1 slot 1's record is released on a
// skip).
constexpr u32 kStep = 0x04, kSub = 0x05, kFlags = 0x0A;
// The stage records paused and resumed; the main-kind effects and class 0x10
// freed.
constexpr u32 kScenePools = 0x56, kMainPools = 0x28;
constexpr i32 kMixDown = 0x10, kMixUp = 0x20;

u8 sb(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_sb(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
// The sub-step is zeroed too, because the next step's switch starts at case 0.
void to_step(Ps1Address w, i32 s) {
  set_sb(w, kStep, s);
  set_sb(w, kSub, 0);
}
bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
void scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}

}  // namespace

i32 Stg_streamed_scene_setup(Ps1Address w, const StreamedScene& k) {
  if (Scene_check_skip_request() != 0) set_sb(w, kFlags, sb(w, kFlags) | 1);
  switch (sb(w, kSub)) {
    case 0:
      if (func_80042238(kPlayerRecordAddr) == 0) return 0;
      Sound_request_mix_fade(kMixDown);
      set_sb(w, kSub, 1);
      // Sub-steps 0 and 1 return rather than break while waiting, so the scripts are not stepped
      // before one has been started.
      return 0;
    case 1:
      if (ps1_r8(kMixerFadeByte) != 0) return 0;
      player_flags(0, 3);
      func_8002EE90(kScenePools, 5);
      func_8002EE90(kMainPools, 0x80);
      Camera_init_scene_motion(0, 0, 0);
      // A plain store: bit 1 is set and a skip bit noted up to now is cleared.
      set_sb(w, kFlags, 2);
      ps1_w32(w + 0x0C, 0);
      Scene_start_script(k.cues[0], k.cameras[0]);
      for (Ps1Address s : k.spawns) Scene_spawn_record(s);
      set_sb(w, kSub, 2);
      break;
    case 2:
      if (!fade_running()) set_sb(w, kSub, 3);
      break;
    case 3:
      Cd_enqueue_4_id(k.stream);
      Fade_start_task(1);
      set_sb(w, kSub, 4);
      break;
    case 4:
      // Holds until the disc is reading and the fade is over, so the second script starts with the
      // stream.
      if (Cd_is_reading() == 0 || fade_running()) break;
      Scene_reset_script_counters();
      Scene_start_script(k.cues[1], k.cameras[1]);
      // Keeps both flag bits; a value of 3 ends the scene in the first run frame.
      set_sb(w, kFlags, sb(w, kFlags) & 3);
      to_step(w, 1);
      break;
    default:
      if (k.idle_past_set_up) return 0;
      break;
  }
  scripts();
  return 0;
}

i32 Stg_streamed_scene_run(Ps1Address w, const StreamedScene& k) {
  if (sb(w, 0x08) == 0xFF) {
    Fade_start_task(k.end_fade);
    to_step(w, 2);
  } else {
    call_cue_handler(w);
    // A skip asked for during the set-up (flags 3) ends the scene on the
    // first frame of this step.
    if (sb(w, kFlags) == 3 || Scene_check_skip_request() != 0) {
      if (sb(w, kFlags) & 2)
        if (const Ps1Address r = cue_slot(w, 1)) ps1_w8(r + kRecMode, 2);
      Fade_start_task(8);
      to_step(w, 2);
    }
  }
  scripts();
  return 0;
}

i32 Stg_streamed_scene_finish(Ps1Address w, const StreamedScene& k) {
  // Clean-up waits for the fade started by the run step, while the scripts below keep stepping.
  if (!fade_running()) switch (sb(w, kSub)) {
      case 0:
        if (const Ps1Address r = cue_slot(w, 0)) Pool_defer_class40_free(r);
        set_sb(w, kSub, 1);
        break;
      case 1:
        Cd_enqueue_2(0, 1, 0);
        Fog_first_setup();
        ps1_w8(kCameraModeByte, 1);
        Camera_reset_to_player();
        func_80042314(kPlayerRecordAddr);
        // Reverses the player_flags(0, 3) call of the set-up.
        player_flags(3, 0);
        set_sb(w, kSub, 2);
        break;
      case 2:
        func_8002EE90(kScenePools, 10);
        func_8001DA8C(k.seen_flag);
        Scene_add_fade_step(k.darkening);
        if (k.next_chapter) Game_advance_pending_chapter();
        Sound_request_mix_fade(kMixUp);
        set_sb(w, 0x00, 0);
        Fade_start_task(2);
        break;
      default: break;
    }
  if (sb(w, kFlags) != 0) scripts();
  return 0;
}

}  // namespace stg

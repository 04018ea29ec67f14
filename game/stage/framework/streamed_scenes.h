// The three steps of the streamed scenes of the lake ruin (scene 37) and the
// ruin gate (its chapter scene): a set-up that holds the player, pauses the
// area's records and queues the XA stream over two camera scripts; a step
// that runs the cue rows until they end or the player skips; an ending that
// frees slot 0's record, gives the player and the camera back, resumes the
// records, sets the scene's story flag and darkens the palette one step.
#pragma once
#include "game/core/gamecode.h"

namespace stg {

struct StreamedScene {
  Ps1Address spawns[2];
  Ps1Address cameras[2];  // the set-up's script, then the stream's
  Ps1Address cues[2];
  u32 stream;
  i32 end_fade;  // the fade once the cue rows have ended
  u32 seen_flag;
  i32 darkening;  // the darkening step of the ending
  bool next_chapter = false;
  bool idle_past_set_up = false;  // a sub-step past the set-up's last steps no script
};

i32 Stg_streamed_scene_setup(Ps1Address scene, const StreamedScene& k);
i32 Stg_streamed_scene_run(Ps1Address scene, const StreamedScene& k);
i32 Stg_streamed_scene_finish(Ps1Address scene, const StreamedScene& k);

}  // namespace stg

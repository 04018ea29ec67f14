// The main-gate boss's test clips: their lengths in frames (the leap's clip
// 17 and the quakes' clip 8 long enough for their keyframe tests, the
// volley's 6 and the release's 16 for theirs), shared by the in-process
// fixture and the written disc.
#pragma once
#include "game/core/gamecode.h"

inline u8 gate_boss_clip_frames(u32 clip) {
  switch (clip) {
    case 0: return 40;
    case 6: return 14;
    case 8: return 50;
    case 9: return 12;
    case 16: return 12;
    case 17: return 40;
    default: return 8;
  }
}

// The lake's moving props (stages 0B and 0D): the path follower, which drives
// through timed path rows, carries the player along on a jump row and passes
// its hits to the stage health bar, and the accelerating, hovering and still
// bobbers. Every routine finds its work area at record +0xCC.
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kHealthBarLockWord = 0x800C1C84;  // non-zero: hits do no damage
inline constexpr Ps1Address kSceneCueFrames = 0x800C4C58;     // frames since the scene cue began

// One timed row of a follower's path (12 bytes of stage data).
struct PathStepRow {
  i16 jump;      // 0 a drive row, else a jump row
  i16 a;         // drive: forward speed; jump: x
  i16 b;         // drive: side speed; jump: z
  i16 yaw;
  i16 duration;  // frames
  u16 next;      // bit 15 clear the following row; 0xFFFF this row; else main path row (& 0x7F)
};
static_assert(sizeof(PathStepRow) == 12);

namespace stg {

struct PathProps {
  Ps1Address scale;         // three s32 of the draw matrix
  Ps1Address main_path;     // PathStepRow[]
  Ps1Address switch_point;  // i16 x, y, z
  Ps1Address start_path_1;  // the start path of subtype 1
  Ps1Address start_path;    // of the other subtypes
  Ps1Address hover_box;     // the hovering bobber's +0x10
  Ps1Address follower_modes, accel_modes, hover_modes, still_modes;
  // The other share's sprite-row table maker (its record's address, or 0).
  i32 (*rowtab_create)(Ps1Address record, i32 count, i32 points);
};

i32 Stg_aim_frame_update(Ps1Address record, const PathProps& k);
i32 Stg_bob_accelerate_frame_update(Ps1Address record, const PathProps& k);
i32 Stg_hover_bob_frame_update(Ps1Address record, const PathProps& k);
i32 Stg_bob_frame_update_no_hit(Ps1Address record, const PathProps& k);

i32 Stg_aim_state_start(Ps1Address record, const PathProps& k);
i32 Stg_aim_state_follow_path(Ps1Address record, const PathProps& k);
i32 Stg_aim_load_path_step(Ps1Address record);
i32 Stg_actor_queue_near_pair(Ps1Address record);

i32 Stg_bob_init_spawn_fx_pair(Ps1Address record);
i32 Stg_bob_accelerate_step(Ps1Address record);
i32 Stg_hover_bob_init(Ps1Address record, const PathProps& k);
i32 Stg_bob_hover_or_hold(Ps1Address record);

}  // namespace stg

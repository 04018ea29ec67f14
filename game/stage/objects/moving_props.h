// Small moving props: the eighth-scale actor and its floater states (flies
// off and bounces to a stop, hops to the floor, rises and bobs, is collected
// by walking into it), the circler, stage 00's tipping ruin object, the
// turning props' phase dispatchers and the player cue handlers of the lake.
#pragma once
#include "game/core/gamecode.h"

inline constexpr u32 kFloaterCollectedFlag = 1553;

namespace stg {

struct Floater {
  Ps1Address modes;   // init, run, release
  Ps1Address states;  // six state routines by the state byte
  Ps1Address probe;   // collision probe data
};

i32 Stg_eighth_scale_actor_frame_update(Ps1Address record, const Floater& k);
i32 Stg_eighth_scale_actor_init(Ps1Address record, const Floater& k);
i32 Stg_floater_mode_step(Ps1Address record, const Floater& k);
i32 Stg_floater_rise_and_bob(Ps1Address record);
i32 Stg_floater_collect(Ps1Address record);
i32 Stg_move_hit_step(Ps1Address record);
i32 Stg_floater_hop_to_floor(Ps1Address record);
i32 Stg_floater_set_flag_02(Ps1Address record);
i32 Stg_floater_clear_flag_02(Ps1Address record);

struct Circler {
  Ps1Address scale;  // three s32 of the draw matrix
};
i32 Stg_circle_around_start_point(Ps1Address record, const Circler& k);

// Mode 2 of stage 00's breakable ruin object: 16 frames of falling over.
i32 Stg_breakable_tip_over(Ps1Address record);

struct TurnProps {
  Ps1Address plus_phases, minus_phases;  // four routines by the state byte
};
i32 Stg_dispatch_turn_z_offset_xplus_phase(Ps1Address record, const TurnProps& k);
i32 Stg_dispatch_turn_z_offset_xminus_phase(Ps1Address record, const TurnProps& k);
i32 Stg_idle_turn_z(Ps1Address record);  // the resting phases and mode 0

// Player cue handlers (record = the player).
i32 Stg_cue_player_clear_script_bytes(Ps1Address player);
i32 Stg_cue_player_idle(Ps1Address player);
i32 Stg_cue_player_walk_neg_z_30_ticks(Ps1Address player);
i32 Stg_cue_player_walk_pos_z(Ps1Address player);

}  // namespace stg

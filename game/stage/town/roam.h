// Small creatures that keep away from the player: the roaming creature walks,
// pauses, runs off when he comes near, takes off when he comes nearer and
// flies on 600 above the ground; the rise-away kind takes off at once and
// climbs ever faster until it is gone. Both start from the talk NPC set-up.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

namespace stg {

// An overlay's binding: the rise-away mode list (the talk set-up's probe
// vector lies 8 bytes on) and the overlay's talk NPC set-up row.
struct Roam {
  Ps1Address modes;
  StgRoutine* setup;
};

i32 Stg_roaming_npc_step(Ps1Address r, const Roam& k);
i32 Stg_npc_rise_away_run(Ps1Address r, const Roam& k);
i32 Stg_npc_rise_away_init(Ps1Address r, const Roam& k);
i32 Stg_npc_rise_away_step(Ps1Address r);
i32 Stg_npc_pick_mode_by_distance(Ps1Address r);
// The new yaw speed: a random one for flags 0, else one from the flags.
i32 Stg_npc_set_turn_rate(Ps1Address r, i32 flags);
i32 Stg_npc_turn_back_after_hits(Ps1Address r, i32 flags);
// 1 when the move left the map grid and the record was freed; else 0 with
// the map-move flags in *out.
i32 Stg_npc_move_or_free(Ps1Address r, i32 out);
i32 Stg_set_slot01_flags(Ps1Address r, i32 show);
i32 Stg_set_slot2_flag(Ps1Address r, i32 show);
i32 Stg_step_tilt_and_vertical_speed(Ps1Address r);

}  // namespace stg

// The foe with children and its linked walking foe: a standing foe with a
// turning top that owns four lamps and one walker, which it steps from its own
// frame; the walker tracks the player with its head, chases, charges, slides
// and fires, and goes berserk once its owner is defeated.
#pragma once
#include "game/stage/framework/binding.h"

// OwnerLinkByte (the owner's spawn byte +0x0F).
inline constexpr u8 kOwnerFlashLamps = 0x01;
inline constexpr u8 kOwnerLinkedGone = 0x02;
inline constexpr u8 kOwnerDefeated = 0x04;
inline constexpr u8 kOwnerPlain = 0x40;

inline constexpr i32 kSoundLinkedStep = 182;
inline constexpr i32 kSoundLinkedSlide = 183;
inline constexpr i32 kSoundLinkedSlideLand = 184;

namespace stg {

// The walker's LinkedFoeDataBlock (mode table +0, state table +0x14,
// collision record +0x4C, lamp offsets +0x58, slide weights +0x5C, the hit
// reference point +0x60) and the two position saves of the lamp placing.
struct LinkedFoe {
  Ps1Address block;
  Ps1Address save_pos;
  Ps1Address save_fx;
};

// The owner's ChildrenFoeDataBlock (mode table +0, state table +0x0C,
// collision record +0x18, lamp offsets +0x24), the walker's spawn rows, the
// position saves and the walker's frame routine of the same overlay.
struct ChildrenFoe {
  Ps1Address block;
  Ps1Address spawn_rows;
  Ps1Address save_pos;
  Ps1Address save_fx;
  StgRoutine* links_update;
};

i32 Stg_obj_links_update(Ps1Address r, const LinkedFoe& d);
i32 Stg_obj_init_links(Ps1Address r, const LinkedFoe& d);
i32 Stg_obj_links_step_head_track(Ps1Address r, const LinkedFoe& d);
i32 Stg_obj_links_step_spin(Ps1Address r, const LinkedFoe& d);
i32 Stg_obj_links_release(Ps1Address r);
i32 Stg_obj_links_check_hit(Ps1Address r, const LinkedFoe& d);
i32 Stg_obj_links_check_hit_part_0(Ps1Address r, const LinkedFoe& d);
i32 Stg_branch_pick_weighted(Ps1Address r, const LinkedFoe& d);

i32 Stg_obj_links_idle_wait(Ps1Address r);
i32 Stg_walk_chase_player(Ps1Address r, const LinkedFoe& d);
i32 Stg_obj_links_charge_forward(Ps1Address r);
i32 Stg_obj_links_idle_hold(Ps1Address r);
i32 Stg_timed_turn_to_target(Ps1Address r);
i32 Stg_obj_links_spin_16_frames(Ps1Address r);
i32 Stg_obj_links_hop_back(Ps1Address r);
i32 Stg_obj_links_hop_forward(Ps1Address r);
i32 Stg_obj_links_timed_step_forward(Ps1Address r);
i32 Stg_timed_step_back(Ps1Address r);
i32 Stg_approach_player(Ps1Address r);
i32 Stg_step_back_on_ground(Ps1Address r);
i32 Stg_dash_and_slide_attack(Ps1Address r);
i32 Stg_lunge_then_turn_to_player(Ps1Address r);

i32 Stg_actor_with_children_frame(Ps1Address r, const ChildrenFoe& d);
i32 Stg_init_actor_with_children(Ps1Address r, const ChildrenFoe& d);
i32 Stg_actor_with_children_step(Ps1Address r, const ChildrenFoe& d);
i32 Stg_actor_with_children_release(Ps1Address r);
i32 Stg_actor_with_children_turn_in_place(Ps1Address r);
i32 Stg_actor_with_children_defeat(Ps1Address r);
i32 Stg_actor_with_children_launch_pair(Ps1Address r);
i32 Stg_actor_damage_take(Ps1Address r);

}  // namespace stg

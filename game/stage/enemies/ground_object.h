// The ground object of the ruin overlays: a heavy, slow foe with a guarded
// front. It watches and turns to the player, fires rounds of shots, raises
// its guard for a while and walks (a guard back to its post, immune on the
// way; a roamer on in its direction). Its body takes damage and is knocked
// back when the damage builds up; its guard sphere pushes it back instead.
#pragma once
#include "game/stage/framework/binding.h"

// EnemyStateFlags bits of this family (+0x348).
inline constexpr u16 kGroundObjSpheres = 0x0001;
inline constexpr u16 kGroundObjGuard = 0x0002;
inline constexpr u16 kGroundObjFromFront = 0x0008;
inline constexpr u16 kGroundObjFromBehind = 0x0010;
inline constexpr u16 kGroundObjSeen = 0x0020;

inline constexpr i32 kSoundGroundObjStep = 438;

namespace stg {

// The overlay's family data block: the collision probe record at +0, the
// mode routines at +0x0C, the step routines of modes 2, 3, 5 and 6 at +0x2C,
// +0x44, +0x50 and +0x60.
struct GroundObject {
  Ps1Address block;
};

i32 Stg_ground_obj_run(Ps1Address r, const GroundObject& g);
i32 Stg_ground_obj_init(Ps1Address r, const GroundObject& g);
i32 Stg_enemy_hit_step(Ps1Address r);
i32 Stg_ground_obj_take_push_hit(Ps1Address r);
i32 Stg_ground_obj_mode1_watch(Ps1Address r);
i32 Stg_ground_obj_mode2_run(Ps1Address r, const GroundObject& g);
i32 Stg_ground_obj_mode2_start(Ps1Address r);
i32 Stg_ground_obj_mode2_pick_turn_anim(Ps1Address r);
i32 Stg_ground_obj_mode2_aim_at_player(Ps1Address r);
i32 Stg_ground_obj_mode2_fire_shot(Ps1Address r);
i32 Stg_ground_obj_mode2_after_shot(Ps1Address r);
i32 Stg_ground_obj_mode2_repeat(Ps1Address r);
i32 Stg_ground_obj_mode3_run(Ps1Address r, const GroundObject& g);
i32 Stg_ground_obj_mode3_start(Ps1Address r);
i32 Stg_ground_obj_mode3_count_down(Ps1Address r);
i32 Stg_ground_obj_mode3_end(Ps1Address r);
i32 Stg_ground_obj_mode4_pushed(Ps1Address r);
i32 Stg_ground_obj_mode5_run(Ps1Address r, const GroundObject& g);
i32 Stg_ground_obj_mode5_start(Ps1Address r);
i32 Stg_ground_obj_mode5_hop_back(Ps1Address r);
i32 Stg_ground_obj_mode5_slide(Ps1Address r);
i32 Stg_push_step(Ps1Address r);
i32 Stg_ground_obj_mode6_run(Ps1Address r, const GroundObject& g);
i32 Stg_ground_obj_mode6_start(Ps1Address r);
i32 Stg_ground_obj_mode6_set_walk_frames(Ps1Address r);
i32 Stg_ground_obj_mode6_walk(Ps1Address r);
i32 Stg_ground_obj_mode6_end(Ps1Address r);
i32 Stg_ground_obj_mode7_release(Ps1Address r);

}  // namespace stg

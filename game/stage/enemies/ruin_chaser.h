// The ruin chaser: a big foe that wakes when it sees the player or is struck,
// runs him down, charges or throws sparks while on screen, and is thrown back
// when hits fill its stun memory; a throw that leaves no life defeats it.
#pragma once
#include "game/stage/framework/binding.h"

// The ground flags rebuilt every frame.
inline constexpr u32 kChaserGroundWall = 0x1;
inline constexpr u32 kChaserGroundStanding = 0x2;
inline constexpr u32 kChaserGroundLedge = 0x4;

inline constexpr i32 kSoundChaserWalk = 439;
inline constexpr i32 kSoundChaserRun = 440;
inline constexpr i32 kSoundChaserCharge = 441;
inline constexpr i32 kSoundChaserSpark = 442;
inline constexpr i32 kSoundChaserLanding = 444;

namespace stg {

// The overlay's ChaserDataBlock: mode routines +0, collision vector +0x0C,
// state routines +0x18, knock-back steps +0x34.
struct ChaserDataBlock {
  Ps1Address block;
};

i32 Stg_dispatch_actor_chaser(Ps1Address r, const ChaserDataBlock& d);
i32 Stg_actor_chaser_init(Ps1Address r, const ChaserDataBlock& d);
i32 Stg_actor_chaser_frame_update(Ps1Address r, const ChaserDataBlock& d);
i32 Stg_take_hit_knock_back(Ps1Address r);
i32 Stg_take_hit_knock_back_part_0(Ps1Address r);
i32 Stg_actor_chaser_check_wall_and_ground(Ps1Address r);
i32 Stg_actor_queue_hit_test(Ps1Address r);
i32 Stg_actor_queue_hit_test_part_0(Ps1Address r);

i32 Stg_actor_enter_phase1_clip_0F(Ps1Address r);
i32 Stg_actor_return_to_chase(Ps1Address r);
i32 Stg_actor_enter_phase2_clip_01(Ps1Address r);
i32 Stg_actor_start_spark_attack(Ps1Address r);
i32 Stg_actor_start_charge(Ps1Address r);
i32 Stg_actor_anim_then_return_to_chase(Ps1Address r);
i32 Stg_actor_set_anim_keep_frame(Ps1Address r, i32 clip);

i32 Stg_actor_idle_until_hit(Ps1Address r);
i32 Stg_actor_chase_lead_in(Ps1Address r);
i32 Stg_actor_chase_player(Ps1Address r);
i32 Stg_actor_walk_toward_player(Ps1Address r);
i32 Stg_step_actor_chaser_mode_03_idle(Ps1Address r);
i32 Stg_actor_spark_attack_run(Ps1Address r);
i32 Stg_actor_spark_attack_backstep(Ps1Address r);
i32 Stg_actor_charge_until_anim_end(Ps1Address r);
i32 Stg_actor_turn_until_anim_end(Ps1Address r);
i32 Stg_fall_arc_then_check_life(Ps1Address r);
i32 Stg_actor_wait_anim_end_start_clip_0D(Ps1Address r);
i32 Stg_actor_get_up_turn_then_chase(Ps1Address r);

}  // namespace stg

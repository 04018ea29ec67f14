// Stage overlay 0x05: the four-legged walker of the downtown raid (a class-0x40
// record): its tables in the overlay, the fields it keeps past the common
// record and its routines.
#pragma once
#include "game/core/gamecode.h"

namespace st05 {

inline constexpr Ps1Address kWalkerModes = 0x80131988, kWalkerStates = 0x80131998;
inline constexpr Ps1Address kWalkerProbe = 0x801319C8;
// 16 rows of s8 (x0, z0, x1, z1) in 512-unit cells; rows 0-3 the home zones.
inline constexpr Ps1Address kWalkerZoneRects = 0x801319D4;
// Zones 0-3: i16 x, y, z and the zone's travel weight.
inline constexpr Ps1Address kWalkerZonePoints = 0x80131A14;
// Six distance bands of 1024 units, four state numbers each.
inline constexpr Ps1Address kWalkerResponses = 0x80131A34;
inline constexpr Ps1Address kWalkerSparkJoints = 0x80131A4C;  // twelve joint numbers

namespace walker {
inline constexpr u32 kFlags = 0x440, kRand = 0x442, kTimer = 0x444, kContactDamage = 0x448, kStagger = 0x44A;
inline constexpr u32 kHitWords = 0x450;  // 16 bytes per body volume
inline constexpr u32 kSight = 0x4E0, kWork = 0x4F0, kStart = 0x4F8, kStartYaw = 0x4FE;
inline constexpr u32 kTarget = 0x500, kTargetYaw = 0x506, kWindows = 0x508, kDirection = 0x510;
inline constexpr u32 kDistance = 0x520, kRange = 0x526, kAttack = 0x528, kShots = 0x529;
inline constexpr u32 kCountA = 0x52A, kCountB = 0x52B, kPlayerZone = 0x52C, kOwnZone = 0x52D;
inline constexpr u32 kTargetZone = 0x52E, kTurnDir = 0x52F;
inline constexpr u32 kAirborne = 0x74, kSpeed = 0x44, kSpeedY = 0x46, kSpin = 0x52, kYaw = 0x56, kLife = 0x6E;

// Walker flags (+0x440).
inline constexpr u16 kDone = 0x001, kTakesHits = 0x002, kCountsStagger = 0x004, kVolumes = 0x008;
inline constexpr u16 kAnimates = 0x010, kMoving = 0x040, kLegShadows = 0x080, kBodyShadow = 0x100;
inline constexpr u16 kLowLife = 0x200, kLowerLife = 0x400;
inline constexpr u16 kStartFlags = 0x19E;
inline constexpr u32 kVolumeCount = 9, kJointCount = 14;
}  // namespace walker

// The frame routine, its modes and the body.
i32 St05_step_attack_actor_shadow(Ps1Address r);
i32 St05_init_landing_actor(Ps1Address r);
i32 St05_step_landing_actor_states(Ps1Address r);
i32 St05_defer_class40_free_B094(Ps1Address r);
i32 Stg_landing_sequence_step(Ps1Address r);
i32 St05_step_landing_actor_wait(Ps1Address r);
i32 St05_step_wait_for_actor_response(Ps1Address r);
i32 St05_step_damage_limit_reaction(Ps1Address r);
i32 Stg_step_downtown_spark_sequence(Ps1Address r);
i32 Stg_route_choose_move_state(Ps1Address r);
i32 St05_select_actor_response(Ps1Address r);
i32 St05_step_actor_response_transition(Ps1Address r);
i32 St05_turn_by_direction_test(Ps1Address r, i32 p0, i32 turn);
i32 St05_append_attack_near_objects(Ps1Address r);
i32 Stg_actor_apply_hit_damage(Ps1Address r);
// Its moves and attacks.
i32 St05_step_dash_to_point_face_player(Ps1Address r);
i32 Stg_step_targeted_jump(Ps1Address r);
i32 Stg_step_downtown_burst_fire(Ps1Address r);
i32 St05_step_ground_wave_states(Ps1Address r);
i32 Stg_run_periodic_spawn(Ps1Address r);
i32 Stg_step_spinning_attack(Ps1Address r);
i32 St05_idle_downtown_attack_2(Ps1Address r);
i32 St05_idle_downtown_attack_4(Ps1Address r);
i32 Stg_spawn_downtown_actor_shot(Ps1Address r);
i32 Stg_spawn_player_orbit_shot(Ps1Address r);
i32 St05_spawn_shot_effect(Ps1Address shot, i32 lobbed);
i32 St05_step_ground_wave(Ps1Address r);
i32 St05_spawn_kind3_fx_at_four_points(Ps1Address r);

}  // namespace st05

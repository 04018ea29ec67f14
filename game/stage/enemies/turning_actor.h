// The field overlays' mechanical foes: the turning actor, a tracked vehicle
// whose body turns toward the player and drives while its turret turns on top
// and fires bursts, throws fragments at a near player, backs off from walls,
// recoils when knocked and carries a player who climbs on; and the shooter, a
// fixed gun that raises its barrel to the launch pitch and fires salvos.
#pragma once
#include "game/stage/framework/binding.h"

// State flags of both foes.
inline constexpr u8 kTurnerKnocked = 0x04;
inline constexpr u8 kTurnerSolid = 0x08;
inline constexpr u8 kTurnerSpotted = 0x10;
// Attack flags of the turning actor.
inline constexpr u8 kTurnerFragmentsArmed = 0x02;
inline constexpr u8 kTurnerBurstFiring = 0x04;
inline constexpr u8 kTurnerThrowing = 0x08;

inline constexpr i32 kSoundTurnerDrive = 219;
inline constexpr i32 kSoundTurnerTurret = 220;
inline constexpr i32 kSoundTurnerShell = 221;
inline constexpr i32 kSoundTurnerFragment = 235;

// The turret joint's turn, read by the pose build.
inline constexpr Ps1Address kScratchTurretTurn = 0x1F800132;  // UnpackedPose entry 2, y
// The burst's aim point: 16.16 x, y, z, then the i16 point.
inline constexpr Ps1Address kLocalTurnerAim = kGameLocalsAddr + 0x2C0;  // 20 bytes

namespace stg {

// One overlay's copy of the module: the turning actor's collision vector and
// the routine table (turning actor modes +0, its states from entry 3, the
// shooter's modes from entry 10 and its states from entry 13).
struct TurningModule {
  Ps1Address collision;
  Ps1Address table;
};

i32 Stg_turning_actor_run(Ps1Address r, const TurningModule& m);
i32 Stg_turning_actor_init(Ps1Address r, const TurningModule& m);
i32 Stg_turning_actor_update(Ps1Address r, const TurningModule& m);
i32 Stg_turning_actor_wait(Ps1Address r);
i32 Stg_turning_actor_step(Ps1Address r);
i32 Stg_turning_actor_approach(Ps1Address r);
i32 Stg_turning_actor_fire_burst(Ps1Address r);
i32 Stg_turning_actor_recoil(Ps1Address r);
i32 Stg_timed_retreat_step(Ps1Address r);
i32 Stg_launch_from_second_point(Ps1Address r);
i32 Stg_launch_from_third_point(Ps1Address r);
i32 Stg_turning_actor_check_attack(Ps1Address r);
i32 Stg_turning_actor_throw_fragments(Ps1Address r);

}  // namespace stg

// The waypoint actor of stages 03, 04 and 06: waits in place and, once stage
// code starts its route, drives a fixed course of waypoints, banking and
// slipping into its turns, slowing near each waypoint and leaving puffs.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

namespace stg {

// An overlay's binding: its data block (mode and state tables, probe vector,
// routes A and B, puff offsets) and its work area.
struct Waypoint {
  Ps1Address block;
  Ps1Address work;
};

// Offsets into the data block.
inline constexpr u32 kWaypointStates = 0x0C, kWaypointProbe = 0x14, kWaypointRouteA = 0x20,
                     kWaypointRouteB = 0x50, kWaypointPuffs = 0x78;
// Record fields of the actor's own.
inline constexpr u32 kWaypointPhase = 0xBC;   // u16: bit 0 the phase is done
inline constexpr u32 kWaypointRand = 0xBE;    // u16: this frame's draw
inline constexpr u32 kWaypointCount = 0xC0;   // i16: pause countdown
inline constexpr u32 kWaypointIndex = 0xC4;   // i16: the waypoint being driven to
// The work area: the last waypoint's index (5 route A, 4 route B).
inline constexpr u32 kWaypointWorkTarget = 0x10, kWaypointWorkLast = 0x20;

i32 Stg_waypoint_actor_run(Ps1Address r, const Waypoint& k);
i32 Stg_waypoint_actor_init(Ps1Address r, const Waypoint& k);
i32 Stg_run_route_phase(Ps1Address r, const Waypoint& k);
i32 Stg_route_phase_pause(Ps1Address r);
i32 Stg_follow_waypoint_route(Ps1Address r, const Waypoint& k);

}  // namespace stg

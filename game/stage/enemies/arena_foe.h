// The two-child arena foe: a big walker carrying two limb parts on its
// joints. The hunting form approaches, charges and slams; the arena form walks
// a plan of routes, turns and attacks; it sends its limbs out and calls them
// back, staggers under heavy hits and bursts and sinks at its defeat.
#pragma once
#include "game/stage/framework/binding.h"

// ChildStatusByte (a child's spawn byte +0x0E).
inline constexpr u8 kChildGone = 0x01;
inline constexpr u8 kChildBack = 0x02;
inline constexpr u8 kChildStruck = 0x04;
inline constexpr u8 kChildComeBack = 0x08;
inline constexpr u8 kChildOut = 0x10;
inline constexpr u8 kChildFlash = 0x20;
inline constexpr u8 kChildLeapSide = 0x40;

inline constexpr i32 kSoundArenaSlam = 191;
inline constexpr i32 kSoundArenaSlamDown = 192;
inline constexpr i32 kSoundArenaSlamDust = 193;
inline constexpr i32 kSoundArenaDust = 194;
inline constexpr i32 kSoundArenaCue = 195;
inline constexpr i32 kSoundArenaChildrenOut = 196;
inline constexpr i32 kSoundArenaStep = 200;
inline constexpr u32 kArenaDefeatFlag = 0x606;

// A box of the arena's stage data.
struct ArenaBox {
  /* 0x00 */ i16 x0;
  /* 0x02 */ i16 z0;
  /* 0x04 */ i16 width;
  /* 0x06 */ i16 depth;
};
QOR_AT(ArenaBox, width, 0x04);
QOR_SIZE(ArenaBox, 8);

// A row of a route: the turn per frame while the foe stands in the row's box.
struct ArenaRouteRow {
  /* 0x00 */ i16 turn;
  /* 0x02 */ i16 unk_02;
  /* 0x04 */ ArenaBox box;
};
QOR_AT(ArenaRouteRow, box, 0x04);
QOR_SIZE(ArenaRouteRow, 12);

namespace stg {

// The overlay's ArenaFoeDataBlock: tables, boxes, routes and offsets.
struct ArenaFoeDataBlock {
  Ps1Address block;
};

i32 Stg_two_child_actor_update(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_two_child_actor_init(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_two_child_actor_step_hud(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_two_child_actor_step(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_two_child_actor_release(Ps1Address r);
i32 Stg_take_hit_mark_children(Ps1Address r);

i32 Stg_idle_until_contact_or_hit(Ps1Address r);
i32 Stg_approach_player_step(Ps1Address r);
i32 Stg_charge_forward(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_timed_turn_to_player(Ps1Address r);
i32 Stg_timed_ground_walk(Ps1Address r);
i32 Stg_defeat_bursts_sink_release(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_ground_slam_with_children(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_cue_children_and_wait(Ps1Address r);
i32 Stg_walk_in_arena(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_follow_four_point_route(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_turn_to_box_midpoint(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_timed_spin(Ps1Address r);
i32 Stg_cue_children_then_midpoint(Ps1Address r);
i32 Stg_ground_slam_then_midpoint(Ps1Address r, const ArenaFoeDataBlock& d);
i32 Stg_wait_player_in_entry_box(Ps1Address r, const ArenaFoeDataBlock& d);

}  // namespace stg

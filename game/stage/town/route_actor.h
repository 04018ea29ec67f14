// The route actor: a large model that drives a fixed 14-point route through
// the town, stopping at given points for messages, voice clips and linked
// actors, reversing into its last point and leaving on a fast final leg; it
// strikes the player it runs into, breaks map tiles in its way and, when
// picked, takes the player to stage 03. Beside it the facing talk objects:
// support points (the support screen when the player faces them) and
// message objects. Each overlay's rows bind them to its stage data block.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// The route actor's own fields of its 268-byte record (+0xCC on).
struct RouteActorFields {
  /* 0xCC */ u32 link[4];     // console addresses of four linked records
  /* 0xDC */ i32 distance;    // to the current target point
  /* 0xE0 */ i32 last_distance;
  /* 0xE4 */ i16 target_yaw;  // of a turn
  /* 0xE6 */ i16 turn;        // angle of the current turn, 0..2048
  /* 0xE8 */ i16 half_turn;
  /* 0xEA */ i16 max_speed;   // 320, 1024 on the final leg
  /* 0xEC */ u8 index;        // the route point headed for
  /* 0xED */ u8 pause;        // before the final leg
  /* 0xEE */ u8 links;        // bit i while link i is a live kind-0x33 record
  /* 0xEF */ u8 stop_sound;
  /* 0xF0 */ u8 low_life_said;
  /* 0xF1 */ u8 struck_said;  // re-armed when the player's struck bit clears
  /* 0xF2 */ u8 comment;      // 0-2 into the comment table
};
inline constexpr u32 kRouteFieldsAt = 0xCC;
QOR_AT(RouteActorFields, distance, 0xDC - kRouteFieldsAt);
QOR_AT(RouteActorFields, target_yaw, 0xE4 - kRouteFieldsAt);
QOR_AT(RouteActorFields, max_speed, 0xEA - kRouteFieldsAt);
QOR_AT(RouteActorFields, index, 0xEC - kRouteFieldsAt);
QOR_AT(RouteActorFields, comment, 0xF2 - kRouteFieldsAt);
inline RouteActorFields& route_fields(Ps1Address record) {
  return ps1_rec<RouteActorFields>(record + kRouteFieldsAt);
}

// A route point of the stage data.
struct RoutePoint {
  i16 x, y, z;
  u8 unused[2];
};
QOR_SIZE(RoutePoint, 8);
inline constexpr u32 kRoutePointSize = sizeof(RoutePoint);
inline constexpr u32 kRoutePoints = 14;
// Modes of both mode tables; mode 2 is the overlay's release.
enum : u8 { kRouteInit = 0, kRouteDrive = 1, kRouteRelease = 2, kRouteStageChange = 3 };
enum : u8 { kFacingInit = 0, kFacingSupport = 1, kFacingRelease = 2, kFacingMessage = 3 };
// Route states (rows of the state table).
enum : u8 { kRouteAim = 0, kRouteWalk = 1, kRouteTurn = 2, kRouteEvent = 3, kRouteCurve = 4 };

namespace stg {

// An overlay's stage data block: the route actor's mode table (4 words), its
// state table (5), the facing objects' mode table (4), the 14 route points,
// the comment table (3 bytes and a pad), the probe vector and the ReachBox.
struct RouteBlock {
  Ps1Address modes;
  Ps1Address states() const { return modes + 0x10; }
  Ps1Address facing_modes() const { return modes + 0x24; }
  Ps1Address points() const { return modes + 0x34; }
  Ps1Address point(u32 i) const { return points() + kRoutePointSize * i; }
  Ps1Address comments() const { return modes + 0xA4; }
  Ps1Address probe() const { return modes + 0xA8; }
  Ps1Address reach() const { return modes + 0xB4; }
};

i32 Stg_route_actor_run(Ps1Address r, const RouteBlock& k);
i32 Stg_route_actor_init(Ps1Address r, const RouteBlock& k);
i32 Stg_route_actor_step(Ps1Address r, const RouteBlock& k);
i32 Stg_route_actor_request_stage_change(Ps1Address r);
i32 Stg_route_aim_point(Ps1Address r, const RouteBlock& k);
i32 Stg_route_walk_to_point(Ps1Address r, const RouteBlock& k);
i32 Stg_route_turn_advance(Ps1Address r, const RouteBlock& k);
i32 Stg_route_point_event(Ps1Address r, const RouteBlock& k);
i32 Stg_route_curve_to_point(Ps1Address r, const RouteBlock& k);
i32 Stg_route_actor_check_links(Ps1Address r);
i32 Stg_route_actor_hit_on_contact(Ps1Address r);

i32 Stg_facing_actor_run(Ps1Address r, const RouteBlock& k);
i32 Stg_facing_actor_init(Ps1Address r, const RouteBlock& k);
i32 Stg_facing_check(Ps1Address r);
i32 Stg_facing_actor_select_request(Ps1Address r);
// Whether a player of yaw `player_yaw` faces an object of yaw `yaw`.
bool facing_holds(i32 player_yaw, i32 yaw);

}  // namespace stg

// Street traffic: vehicles that drive along the map's cell lines from road
// point to road point, brake for corners and stops and turn on quarter
// circles, and the road-group controller that creates a group's vehicles,
// keeps them apart, holds them at stop points and frees them. One body per
// routine; each overlay's rows bind it to that overlay's road data and the
// group's two member work tables.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// One road point of a group (8 bytes).
struct RoadCellRow {
  /* 0x00 */ u8 cell_x;
  /* 0x01 */ u8 cell_z;
  /* 0x02 */ u8 point;  // bits 0-3 weight, bit 4 turn sense, bits 5-7 kind
  /* 0x03 */ u8 clear_mask;
  /* 0x04 */ u8 next[4];
};
QOR_AT(RoadCellRow, point, 0x02);
QOR_AT(RoadCellRow, next, 0x04);
QOR_SIZE(RoadCellRow, 8);

// One vehicle of a group (8 bytes).
struct RoadStartRow {
  /* 0x00 */ u8 cell_x;
  /* 0x01 */ u8 cell_z;
  /* 0x02 */ u8 cruise;   // speed / 16
  /* 0x03 */ u8 heading;  // bits 4-5
  /* 0x04 */ u8 subtype;  // kRoadCycleSubtype: follows the cycle list
  /* 0x05 */ u8 first[3];
};
QOR_AT(RoadStartRow, subtype, 0x04);
QOR_AT(RoadStartRow, first, 0x05);
QOR_SIZE(RoadStartRow, 8);

// A group's RoadCycleList is a byte string of RoadCellRow numbers.
using RoadCycleList = u8;

// One row of the group table (8 bytes): the member count.
struct RoadGroupRow {
  /* 0x00 */ i16 members;
  /* 0x02 */ u8 pad_02[6];
};
QOR_SIZE(RoadGroupRow, 8);

inline constexpr u8 kRoadCycleSubtype = 6;
inline constexpr u32 kRoadGroupCount = 11;
inline constexpr u32 kRoadMembersMax = 16;
inline constexpr u8 kRoadNoGroup = 0xFF;
inline constexpr u8 kRoadNoSlot = 0xFF;  // a member whose take found the pool full
inline constexpr u32 kRoadControllerSlots = 0x14;
inline constexpr i16 kRoadCornerSpeed = 320;
inline constexpr Ps1Address kRoadClass60First = 0x8009CF88;

// Drive flags (+0xDB).
enum : u8 {
  kRoadCornering = 0x01, kRoadFollowing = 0x02, kRoadClose = 0x04, kRoadBraking = 0x10, kRoadStopped = 0x20,
  kRoadTimed = 0x40,
};

// The vehicle's own fields of its ObjectRecord (+0xCC on).
struct VehicleFields {
  /* 0xCC */ u32 cells;
  /* 0xD0 */ u32 starts;
  /* 0xD4 */ u32 cycle;
  /* 0xD8 */ u8 heading;
  /* 0xD9 */ u8 exit;
  /* 0xDA */ u8 target_row;
  /* 0xDB */ u8 drive;
  /* 0xDC */ i16 target_speed;
  /* 0xDE */ i16 corner;
  /* 0xE0 */ i16 look_ahead;
  /* 0xE2 */ i16 pivot_x;
  /* 0xE4 */ i16 pivot_z;
  /* 0xE6 */ i16 cycle_pos;
  /* 0xE8 */ i16 wait;
  /* 0xEA */ u8 pad_ea[2];
};
inline constexpr u32 kVehicleFieldsAt = 0xCC;
QOR_AT(VehicleFields, heading, 0xD8 - kVehicleFieldsAt);
QOR_AT(VehicleFields, drive, 0xDB - kVehicleFieldsAt);
QOR_AT(VehicleFields, target_speed, 0xDC - kVehicleFieldsAt);
QOR_AT(VehicleFields, look_ahead, 0xE0 - kVehicleFieldsAt);
QOR_AT(VehicleFields, wait, 0xE8 - kVehicleFieldsAt);
QOR_SIZE(VehicleFields, 32);
inline VehicleFields& vehicle_fields(Ps1Address record) { return ps1_rec<VehicleFields>(record + kVehicleFieldsAt); }
inline constexpr u32 kVehicleDrawMatrix = 0x8C, kVehicleDrawPos = 0xAC, kVehicleColour = 0xB4;

// Where the way-clear test hands the two vehicles' cells {sx, sz, ox, oz}
// to the strip test, and the tilt its ground probe point.
inline constexpr Ps1Address kLocalRoadCells = kGameLocalsAddr + 0x7C0;  // 8 bytes: four i16
inline constexpr Ps1Address kLocalRoadProbe = kGameLocalsAddr + 0x7C8;  // 8 bytes: i16 x, y, z

namespace stg {

// An overlay's binding: its road data (per group: the RoadCellRow,
// RoadStartRow and RoadCycleList addresses and the 8-byte cycle-length rows;
// the vehicle's mode and state tables), its group table, the controller's
// mode table and the two member work tables.
struct Traffic {
  Ps1Address cells, starts, cycles, cycle_lengths, vehicle_modes, vehicle_states;
  Ps1Address groups, controller_modes, members, slots;
};

// The vehicle.
i32 Stg_dispatch_track_actor_state(Ps1Address r, const Traffic& k);
i32 Stg_track_actor_init(Ps1Address r, const Traffic& k);
i32 Stg_track_actor_step(Ps1Address r, const Traffic& k);
i32 Stg_track_actor_select_cell(Ps1Address r, const Traffic& k);
i32 Stg_track_actor_move(Ps1Address r, const Traffic& k);
i32 Stg_track_actor_turn_corner(Ps1Address r, const Traffic& k);
i32 Stg_cell_select_next(Ps1Address r, const Traffic& k);
i32 Stg_route_update_speed(Ps1Address r);
// 1 when the vehicle has just crossed its target point and its corner begins.
i32 Stg_route_check_entry(Ps1Address r, const Traffic& k);
i32 Stg_track_place_record(Ps1Address r);
i32 Stg_track_actor_tilt_to_ground(Ps1Address r, i32 span);
i32 Stg_idle_track_actor_3(Ps1Address r);

// The road-group controller (a class-0xE0 record).
i32 Stg_stage_slots_run(Ps1Address r, const Traffic& k);
i32 Stg_stage_slots_create(Ps1Address r, const Traffic& k);
i32 Stg_route_group_step(Ps1Address r, const Traffic& k);
i32 Stg_route_group_unpack_slots(Ps1Address r, const Traffic& k);
i32 Stg_route_group_keep_distance(Ps1Address r, const Traffic& k);
i32 Stg_route_check_separation(Ps1Address vehicle, i32 other);
// 1 when `other` stands in none of the strips the vehicle's target row asks
// to be clear.
i32 Stg_route_way_clear(Ps1Address vehicle, i32 other);
// 1 when the other's cell of `cells` {sx, sz, ox, oz} lies outside the strip.
i32 Stg_route_cell_clear(Ps1Address cells, i32 direction, i32 offset, i32 length);
i32 Stg_route_member_check_stop(Ps1Address vehicle);
i32 Stg_route_group_check_stops(Ps1Address r, const Traffic& k);
i32 Stg_group_release_members(Ps1Address r, const Traffic& k);
i32 Stg_idle_route_group_3(Ps1Address r);

// The group of a stage and sub-area; -1 for none.
i32 road_group_of(i32 stage, i32 sub_area);

}  // namespace stg

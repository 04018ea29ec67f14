// Solid bodies: the per-frame contact queue that pushes movable records out
// of solid objects, carries riders and knocks the player; carry links; map
// moves of small objects and the player's fall starters.
#pragma once
#include "game/core/gamecode.h"

// ContactQueue: 12-byte requests appended during the pool walk.
struct ContactRequest {
  /* 0x00 */ u32 source;
  /* 0x04 */ i16 type;   // 0-7; larger values are skipped
  /* 0x06 */ i16 part;   // -1 the source's position, else a joint index
  /* 0x08 */ i32 value;  // damage word of a striking standing body
};
QOR_AT(ContactRequest, type, 0x04);
QOR_AT(ContactRequest, part, 0x06);
QOR_AT(ContactRequest, value, 0x08);
QOR_SIZE(ContactRequest, 12);

inline constexpr Ps1Address kContactQueueAddr = 0x800BC058;
inline constexpr u32 kContactQueueRoom = 64;
inline constexpr Ps1Address kContactQueueWriteAddr = 0x80098894;
// HitTargetList: record addresses of the movable records that may be pushed.
inline constexpr Ps1Address kHitTargetListAddr = 0x800BC360;
inline constexpr u32 kHitTargetRoom = 242;
inline constexpr Ps1Address kHitTargetWriteAddr = 0x80098898;
// ContactTempRecord: a small source copied into the object layout.
inline constexpr Ps1Address kContactTempRecordAddr = 0x8009A770;
inline constexpr Ps1Address kSurfaceWorkAddr = 0x80098AC0;  // s32 x, y, z (16.16)
inline constexpr Ps1Address kScratchContactSource = 0x1F8000E0;

// CollisionGroup / CollisionPart of a solid source have the map's part layout;
// the FootprintRoutineTable is the map's shape test table, and the push-out
// shares the map's CollisionWorkArea in the scratchpad.
// ContactCode: dominant axis in the low byte, moved bits 8-13, 0x4000 left the
// carrier; a record's CarrierLink is its carried flag +0x76 and carrier +0xC0.
inline constexpr u32 kContactLeftCarrier = 0x4000;
inline constexpr u32 kContactStuck = 0x80000000u;

void func_80051B68(Ps1Address record, i32 type, i32 part, i32 value);
void Hit_queue_target(Ps1Address record);
void Hit_queues_reset();
void Contact_run_queue();
u32 Contact_move_target(Ps1Address source, Ps1Address target, i32 part, i32 aligned);
u32 Contact_test_object(Ps1Address source, Ps1Address target, Ps1Address carrier, i32 part, i32 value,
                        i32 aligned);
i32 Contact_probe_floor(Ps1Address target, Ps1Address source, Ps1Address source_point, i32 aligned);
u32 Contact_push_out(Ps1Address source, Ps1Address source_point, Ps1Address target_point,
                     Ps1Address target_prev, i32 aligned, u32 player_flag);
void Contact_carry_position(Ps1Address source, Ps1Address target, Ps1Address source_point,
                            Ps1Address source_prev, Ps1Address target_point, Ps1Address target_prev);
void Contact_read_part_positions(Ps1Address record, Ps1Address point, Ps1Address prev, i32 part);
void Contact_carry_actor_pose(Ps1Address rider, Ps1Address carrier);
void Contact_carry_actor_saved_pose(Ps1Address player, Ps1Address carrier);
void Contact_clear_carry_link(Ps1Address carrier, Ps1Address record);
// Drops every carry link that names the carrier (players, classes 0x20, 0x40, 0x60).
void Contact_clear_carry_links(Ps1Address carrier);
u32 Contact_move_effect(Ps1Address point, Ps1Address prev, u32 move_flags, Ps1Address collision_vec);
u32 Contact_probe_actor(Ps1Address record);
u32 Contact_probe_and_damage(Ps1Address record, i32 damage);
i32 Contact_reflect_speed(Ps1Address speed, u32 code);
void Actor_check_floor_drop(Ps1Address player);
i32 Actor_fall_start(Ps1Address player);

// The zone spawn manager of the ruin and dungeon stages: a watcher object
// spawns the population of the map zone the player is in, ends it when the
// player moves into another zone, and marks destroyed objects with the story
// flag of their spawn row so that they do not come back.
#pragma once
#include "game/stage/framework/binding.h"

// A zone of an area: a rectangle of 512-unit cells (coordinate >> 9).
struct ZoneRecord {
  /* 0x00 */ i16 mark;  // -1 ends the list; low byte copied to the watcher's +0x1D
  /* 0x02 */ i16 zone_id;
  /* 0x04 */ i8 cell_x;
  /* 0x05 */ i8 cell_z;
  /* 0x06 */ u8 width;
  /* 0x07 */ u8 depth;
  /* 0x08 */ u32 spawns;  // ZoneSpawnEntry list
};
QOR_AT(ZoneRecord, mark, 0x00);
QOR_AT(ZoneRecord, zone_id, 0x02);
QOR_AT(ZoneRecord, cell_x, 0x04);
QOR_AT(ZoneRecord, cell_z, 0x05);
QOR_AT(ZoneRecord, width, 0x06);
QOR_AT(ZoneRecord, depth, 0x07);
QOR_AT(ZoneRecord, spawns, 0x08);
QOR_SIZE(ZoneRecord, 12);

// A spawn row of a zone; a list ends at a row whose flags byte is 0xFF.
struct ZoneSpawnEntry {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 pool_class;
  /* 0x02 */ u8 kind;
  /* 0x03 */ u8 subtype;
  /* 0x04 */ u8 slot;
  /* 0x05 */ u8 byte_05;
  /* 0x06 */ u8 pad_06;
  /* 0x07 */ u8 yaw_16;
  /* 0x08 */ u32 parameter;
  /* 0x0C */ i16 x;
  /* 0x0E */ i16 y;
  /* 0x10 */ i16 z;
  /* 0x12 */ i16 unk_12;
  /* 0x14 */ u32 gone_flag;  // set once the object was destroyed
};
QOR_AT(ZoneSpawnEntry, pool_class, 0x01);
QOR_AT(ZoneSpawnEntry, slot, 0x04);
QOR_AT(ZoneSpawnEntry, yaw_16, 0x07);
QOR_AT(ZoneSpawnEntry, parameter, 0x08);
QOR_AT(ZoneSpawnEntry, x, 0x0C);
QOR_AT(ZoneSpawnEntry, unk_12, 0x12);
QOR_AT(ZoneSpawnEntry, gone_flag, 0x14);
QOR_SIZE(ZoneSpawnEntry, 24);

namespace stg {

// An overlay's zone table (by stage, then by area), its block B (saved pool
// masks of classes 0x40, 0x20, 0x60, 0xE0, then the spawned table of u16
// (object id << 8) | row index ended by 0xFFFF) and the story flag its
// watcher clears at set-up.
struct ZoneWatch {
  Ps1Address zone_table;
  Ps1Address block;
  u32 init_flag;
};

i32 Stg_watch_init(Ps1Address watcher, const ZoneWatch& z);
i32 Stg_watch_update(Ps1Address watcher, const ZoneWatch& z);
i32 Stg_watch_spawn_list(Ps1Address watcher, const ZoneWatch& z);

}  // namespace stg

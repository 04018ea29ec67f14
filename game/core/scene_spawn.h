// Scene and area spawn lists: scenes place their actors from spawn records and
// remember each by scene slot, so that the scene can release them again
// through their kind routines; an area places its actors, props, effects and
// the player records from its spawn rows.
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kSceneSpawnMaskAddr = 0x800988E8;     // bit 31 - slot: tracked
inline constexpr Ps1Address kSceneSpawnTrackedAddr = 0x800ACD40;  // 32 record addresses
inline constexpr Ps1Address kPlayerRowMaskAddr = 0x8009888C;

struct SceneSpawnRecord {
  /* 0x00 */ u8 slot;  // scene slot 0-31
  /* 0x01 */ u8 kind;
  /* 0x02 */ u8 header_4;  // for header byte +4
  /* 0x03 */ u8 pool_class;
  /* 0x04 */ u8 subtype;  // for header byte +3
  /* 0x05 */ u8 pad_05[3];
  /* 0x08 */ i32 parameter;
  /* 0x0C */ i16 x;
  /* 0x0E */ i16 y;
  /* 0x10 */ i16 z;
  /* 0x12 */ i16 angle;
};
QOR_AT(SceneSpawnRecord, slot, 0x00);
QOR_AT(SceneSpawnRecord, kind, 0x01);
QOR_AT(SceneSpawnRecord, header_4, 0x02);
QOR_AT(SceneSpawnRecord, pool_class, 0x03);
QOR_AT(SceneSpawnRecord, subtype, 0x04);
QOR_AT(SceneSpawnRecord, parameter, 0x08);
QOR_AT(SceneSpawnRecord, x, 0x0C);
QOR_AT(SceneSpawnRecord, y, 0x0E);
QOR_AT(SceneSpawnRecord, z, 0x10);
QOR_AT(SceneSpawnRecord, angle, 0x12);
QOR_SIZE(SceneSpawnRecord, 20);

// A row of an area spawn table; a table ends at a row whose first byte is 0xFF.
struct AreaSpawnRow {
  /* 0x00 */ u8 flags;  // header byte 0
  /* 0x01 */ u8 pool_class;  // 0 player, 0x20, 0x40, 0x60, 0x80 effect, 0xC0, 0xE0
  /* 0x02 */ u8 kind;  // with +3: header halfword +2
  /* 0x03 */ u8 subtype;  // player rows: 0 the first player record, else the second
  /* 0x04 */ u16 header_4;
  /* 0x06 */ u8 unk_06;
  /* 0x07 */ u8 yaw_16;  // yaw / 16
  /* 0x08 */ i32 parameter;
  /* 0x0C */ i16 x;
  /* 0x0E */ i16 y;
  /* 0x10 */ i16 z;
  /* 0x12 */ u16 unk_12;  // copied with the position
};
QOR_AT(AreaSpawnRow, flags, 0x00);
QOR_AT(AreaSpawnRow, pool_class, 0x01);
QOR_AT(AreaSpawnRow, kind, 0x02);
QOR_AT(AreaSpawnRow, subtype, 0x03);
QOR_AT(AreaSpawnRow, header_4, 0x04);
QOR_AT(AreaSpawnRow, unk_06, 0x06);
QOR_AT(AreaSpawnRow, yaw_16, 0x07);
QOR_AT(AreaSpawnRow, parameter, 0x08);
QOR_AT(AreaSpawnRow, x, 0x0C);
QOR_AT(AreaSpawnRow, y, 0x0E);
QOR_AT(AreaSpawnRow, z, 0x10);
QOR_AT(AreaSpawnRow, unk_12, 0x12);
QOR_SIZE(AreaSpawnRow, 20);

Ps1Address Scene_alloc_actor_for_slot(u32 slot, u32 kind, u32 pool_class, Ps1Address position);
Ps1Address Scene_spawn_record(Ps1Address spawn);
Ps1Address Scene_spawn_preserving_slot(Ps1Address spawn);
// MENDED: a tracking slot word keeps its record's address after the record
// is freed, and the pool slot may be taken again by another record; the
// console's release through the word then ended that other record. Each list
// spawn notes what it spawned (in the kept area below the locals), a pool take
// marks the notes of the record it reuses, and a release ends the record only
// while it is still the one spawned (live in its pool, not taken since);
// otherwise the slot is only forgotten. A slot word no spawn noted (a stage
// script's) is released as it stands.
struct SpawnNote {
  /* 0x00 */ u32 record;
  /* 0x04 */ u8 retaken;  // its pool slot was taken again since
  /* 0x05 */ u8 pad_05;
  /* 0x06 */ u16 owner;  // low half of the tracking table's address
};
QOR_AT(SpawnNote, retaken, 0x04);
QOR_AT(SpawnNote, owner, 0x06);
QOR_SIZE(SpawnNote, 8);
inline constexpr u32 kSpawnNotes = 32;
inline constexpr Ps1Address kKeptSceneSpawnNotes = kGameKeptAddr + 0x1F20;      // the scene's own tracking
inline constexpr Ps1Address kKeptListSpawnNotes = kKeptSceneSpawnNotes + 0x100;  // an overlay's list spawner
// The zone watchers note the same way, per pool id (u16 each): the low half
// of the watcher's block that spawned the record there, 0xFFFF once the
// record is taken again.
inline constexpr Ps1Address kKeptZoneSpawnOwners = kKeptListSpawnNotes + sizeof(SpawnNote) * kSpawnNotes;
static_assert(kKeptZoneSpawnOwners + 2 * 256 <= kGameKeptEnd);
void scene_note_spawn(Ps1Address notes, Ps1Address table, u32 slot, Ps1Address record);
bool scene_still_spawned(Ps1Address notes, Ps1Address table, u32 slot, Ps1Address record);
void scene_note_zone_spawn(Ps1Address block, Ps1Address record);
bool scene_zone_still_spawned(Ps1Address block, Ps1Address record);
// A pool take reusing this record: its notes no longer name the spawned one.
void scene_notes_record_retaken(Ps1Address record);
// Whether a record of a pool is taken and not waiting to be freed.
bool scene_record_live(Ps1Address record);

void Scene_spawn_list(Ps1Address list);
void Scene_spawn_list_entry(Ps1Address list, u32 i);
void Scene_release_spawned_actor(u32 slot);
void Scene_release_spawned_actors();
void Scene_clear_spawned_actor_tracking();
void func_8002EA50(Ps1Address rows, i32 with_player);  // spawns an area spawn table

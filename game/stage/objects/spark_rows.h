// Sprite row tables: a class-0x20 record holding up to six rows of eight
// spark sprites tied to source points, grown, switched and drawn straight
// into the effect sprite queue; the five spark motions and the three writers
// that turn a spark into a queued sprite primitive.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u8 kSpriteRowKind = 0x12;
inline constexpr u32 kSpriteRowTableAt = 0x88;  // in the class-0x20 record
inline constexpr u32 kSparkRows = 6, kSparksPerRow = 8;
inline constexpr u8 kSparkRowStartAge = 7, kSparkRowFullAge = 64;
inline constexpr u8 kSparkRowsDrawn = 0x3F;
inline constexpr u32 kSlowRiseLastFrame = 300;  // slow-rise sparks respawn up to here

// Spark states.
inline constexpr u8 kSparkIdle = 0, kSparkLive = 1, kSparkFinished = 2;

// One spark of a row.
struct SparkEntry {
  /* 0x00 */ u32 source;  // console address of the row's i16 x, y, z
  /* 0x04 */ u8 state;
  /* 0x05 */ u8 age;      // fades the colour
  /* 0x06 */ i16 life;
  /* 0x08 */ i16 half_size;
  /* 0x0A */ i16 pos[3];
};
QOR_AT(SparkEntry, source, 0x00);
QOR_AT(SparkEntry, state, 0x04);
QOR_AT(SparkEntry, age, 0x05);
QOR_AT(SparkEntry, life, 0x06);
QOR_AT(SparkEntry, half_size, 0x08);
QOR_AT(SparkEntry, pos, 0x0A);
QOR_SIZE(SparkEntry, 16);

// The table at +0x88 of its record.
struct SpriteRowTable {
  /* 0x00 */ u8 motion;     // index into the overlay's motion routines
  /* 0x01 */ u8 draw_mask;  // bit i: row i is drawn
  /* 0x02 */ u8 owner;      // id of the creating record
  /* 0x03 */ u8 rows;
  /* 0x04 */ u8 age[kSparkRows];  // a row runs age >> 3 sparks
  /* 0x0A */ u8 pad_0a;
  /* 0x0B */ u8 writer;     // index into the overlay's sprite writers
  /* 0x0C */ u32 frames;    // counted by the always-on group routine
  /* 0x10 */ u32 colour;    // red, green, blue, GPU command byte
  /* 0x14 */ SparkEntry spark[kSparkRows][kSparksPerRow];
};
QOR_AT(SpriteRowTable, draw_mask, 0x01);
QOR_AT(SpriteRowTable, owner, 0x02);
QOR_AT(SpriteRowTable, rows, 0x03);
QOR_AT(SpriteRowTable, age, 0x04);
QOR_AT(SpriteRowTable, writer, 0x0B);
QOR_AT(SpriteRowTable, frames, 0x0C);
QOR_AT(SpriteRowTable, colour, 0x10);
QOR_AT(SpriteRowTable, spark, 0x14);
QOR_SIZE(SpriteRowTable, 0x314);
static_assert(kSpriteRowTableAt + sizeof(SpriteRowTable) <= sizeof(ActorRecord));

// Table types (the record's subtype).
inline constexpr u8 kRowsByHealth = 0, kRowsSix = 1, kRowsSwitched = 2, kRowsSixAlways = 3;

namespace stg {

// An overlay's routine tables: group routines by type at `routines`, the
// motions at +0x10, the writers at +0x24; the aged writers' cell bytes (u by
// life >> 2) at `cells`, +0x30.
struct SparkRows {
  Ps1Address routines;
  Ps1Address cells;
};
inline constexpr u32 kSparkMotionsAt = 0x10, kSparkWritersAt = 0x24, kSparkCellsAt = 0x30;

i32 Stg_row_table_alloc(Ps1Address creator, i32 type, i32 points);
i32 Stg_rowtab_create(Ps1Address creator, i32 count, i32 points);
i32 Stg_set_f89_low6(Ps1Address record, i32 mask);
i32 Stg_spark_class_run(Ps1Address record, const SparkRows& k);
i32 Stg_spark_groups_step_by_health(Ps1Address record, i32 table, const SparkRows& k);
i32 Stg_spark_groups_step_six(Ps1Address record, i32 table, const SparkRows& k);
i32 Stg_spark_groups_step(Ps1Address record, i32 table, const SparkRows& k);
i32 Stg_spark_groups_step_six_always(Ps1Address record, i32 table, const SparkRows& k);
i32 Stg_spark_entry_step_and_draw(Ps1Address table, i32 row, i32 entry, const SparkRows& k);

// Motions (table, spark entry).
i32 Stg_spark_step_rise_drift_z(Ps1Address table, i32 spark);
i32 Stg_spark_step_rise_drift_neg_x_z(Ps1Address table, i32 spark);
i32 Stg_spark_step_rise_drift_x_z(Ps1Address table, i32 spark);
i32 Stg_spark_step_rise(Ps1Address table, i32 spark);
i32 Stg_spark_step_slow_rise(Ps1Address table, i32 spark);

// Writers (spark entry, colour word).
i32 Stg_spark_write_sprite_packet(Ps1Address spark, i32 colour);
i32 Stg_spark_write_aged_sprite_packet(Ps1Address spark, i32 colour, Ps1Address cells);
i32 Stg_spark_write_aged_sprite_packet_early(Ps1Address spark, i32 colour, Ps1Address cells);

}  // namespace stg

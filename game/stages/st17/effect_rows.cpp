// Stage overlay 0x17: the effect row tables that trail glow sparks behind the
// air battle's actors (class 0x40, kind 3), their four row steps, the six
// glow-spark motions and the early glow writer.
#include "game/actors/actors.h"
#include "game/stage/objects/spark_rows.h"
#include "game/stages/st17/st17.h"

namespace st17 {
namespace {

inline constexpr u8 kEffectRowKind = 3;
inline constexpr u32 kRowTableAt = 0x88;  // in the class-0x40 record
inline constexpr u32 kEffectRows = 9;
inline constexpr u32 kLastTypeThreeRows = 7;
inline constexpr u16 kAllRowsDrawn = 0x3FF;
inline constexpr u16 kRetireAfterFrame = 180;

inline constexpr Ps1Address kRowSteps = 0x8011B4F8;   // [1 + type]
inline constexpr Ps1Address kSparkSteps = 0x8011B50C;  // [spark routine]
inline constexpr Ps1Address kGlowWriters = 0x8011B524;  // [writer]
inline constexpr Ps1Address kGlowCells = 0x8011B534;

// The table at +0x88 of its record.
struct EffectRowTable {
  /* 0x00 */ u8 routine;  // spark motion index
  /* 0x01 */ u8 owner;
  /* 0x02 */ u8 rows;
  /* 0x03 */ u8 age[kEffectRows];  // a row runs age >> 3 entries
  /* 0x0C */ u16 draw_mask;        // bit r: row r is drawn
  /* 0x0E */ u16 writer;
  /* 0x10 */ u8 pad_10[2];
  /* 0x12 */ u16 frames;
  /* 0x14 */ u32 colour;
  /* 0x18 */ SparkEntry entry[kEffectRows][kSparksPerRow];
};
QOR_AT(EffectRowTable, age, 0x03);
QOR_AT(EffectRowTable, draw_mask, 0x0C);
QOR_AT(EffectRowTable, writer, 0x0E);
QOR_AT(EffectRowTable, frames, 0x12);
QOR_AT(EffectRowTable, colour, 0x14);
QOR_AT(EffectRowTable, entry, 0x18);
static_assert(kRowTableAt + sizeof(EffectRowTable) <= sizeof(BigActorRecord));

EffectRowTable& table_of(Ps1Address table) { return ps1_rec<EffectRowTable>(table); }
SparkEntry& entry_of(i32 entry) { return ps1_rec<SparkEntry>(static_cast<Ps1Address>(entry)); }

struct TypeSetup {
  u8 routine, writer;
  u32 colour;
};
constexpr TypeSetup kTypes[4] = {
    {0, 1, 0x2E404040},  // the row step picks the routine per group
    {3, 1, 0x2E404040},
    {4, 2, 0x2E808080},
    {5, 3, 0x2E808080},
};
// Type 0 rows follow these points of the owner's array (8 bytes a point).
constexpr u8 kTypeZeroPoints[kEffectRows] = {2, 0, 1, 14, 10, 11, 15, 12, 13};

void add(i16& v, i32 d) { v = c_s16(c_add(v, d)); }

// Steps the row's grown entries, then grows it by one every eight frames.
void run_row(Ps1Address table, u32 row) {
  u8& age = table_of(table).age[row];
  if (age > kSparkRowStartAge)
    for (u32 e = 0; e < (age >> 3); ++e)
      St17_step_and_draw_effect_entry(static_cast<i32>(table), static_cast<i32>(row), static_cast<i32>(e));
  if (age < kSparkRowFullAge) ++age;
}

i32 run_rows(Ps1Address table, u32 rows) {
  for (u32 r = 0; r < rows; ++r) run_row(table, r);
  auto& t = table_of(table);
  t.frames = c_u16(t.frames + 1);
  return 0;
}

// A start: the entry at its source plus an offset, with a fresh life and
// size. MENDED: the fade starts over too; carried across restarts it would
// borrow from the colour word into its GPU command byte.
void start(SparkEntry& e, i32 r, i32 size, i32 dx, i32 dy, i32 dz) {
  const Ps1Address s = e.source;
  e.state = kSparkLive;
  e.age = 0;
  e.life = c_s16(64 - (r & 7));
  e.half_size = c_s16(size);
  e.pos[0] = c_s16(c_add(ps1_load<i16>(s), dx));
  e.pos[1] = c_s16(c_add(ps1_load<i16>(s + 2), dy));
  e.pos[2] = c_s16(c_add(ps1_load<i16>(s + 4), dz));
}

// A running step's common part: fade, life and growth; true when the life ran out.
bool age_step(SparkEntry& e, u8 fade, i32 grow) {
  e.age = c_u8(e.age + fade);
  add(e.life, -1);
  add(e.half_size, grow);
  return e.life == 0;
}

// The two rising motions: x moves by `side` (1 or -1) times the drift.
i32 rise(i32 entry, i32 side) {
  const i32 r = psyq_rand();
  SparkEntry& e = entry_of(entry);
  if (e.state == kSparkIdle) {
    start(e, r, 256 - ((r >> 2) & 7), 0, 0, 0);
  } else if (e.state == kSparkLive) {
    const bool out = age_step(e, 1, 3);
    add(e.pos[0], side * (12 + (r & 7)));
    add(e.pos[1], -(12 + ((r >> 2) & 7)));
    add(e.pos[2], 16 + ((r >> 4) & 7));
    if (out) e.state = kSparkIdle;
  }
  return 0;
}

}  // namespace

i32 St17_alloc_kind_effect(Ps1Address owner, i32 type, i32 points) {
  if (static_cast<u32>(type) > 3) return 0;
  const Ps1Address r = Pool_take_class40_actor();
  if (r == 0) return 0;
  auto& a = ps1_rec<BigActorRecord>(r);
  a.flags = 1;
  a.kind = kEffectRowKind;
  a.slot = 0;
  a.subtype = c_u8(type);
  a.enable = c_u8(a.enable | 0x20);  // kept across area changes
  for (u8& b : a.spawn) b = 0;
  a.unk_10 = 0;
  const TypeSetup& ts = kTypes[type];
  auto& t = table_of(r + kRowTableAt);
  t.routine = ts.routine;
  t.owner = ps1_r8(owner + 1);
  t.rows = kEffectRows;
  t.draw_mask = kAllRowsDrawn;
  t.writer = ts.writer;
  t.frames = 0;
  t.colour = ts.colour;
  for (u32 row = 0; row < kEffectRows; ++row) {
    t.age[row] = kSparkRowStartAge;
    const u32 point = type == 0 ? kTypeZeroPoints[row] : row;
    for (SparkEntry& e : t.entry[row]) {
      e.source = c_add(static_cast<u32>(points), 8 * point);
      e.state = kSparkIdle;
      e.age = 0;
      e.life = 0;
    }
  }
  return static_cast<i32>(r);
}
PC_R4_OVL(st17, St17_alloc_kind_effect, 0x80105A0C)

i32 func_80105CF8(Ps1Address record, i32 mask) {
  table_of(record + kRowTableAt).draw_mask = c_u16(mask & kAllRowsDrawn);
  return 0;
}
PC_R4_OVL(st17, func_80105CF8, 0x80105CF8)

i32 St17_effect_rows_run(Ps1Address record) {
  const u32 type = ps1_r8(record + kRecSubtype);
  game_table_fn<i32(Ps1Address, Ps1Address)>(kRowSteps, 1 + type, "effect row steps")(record, record + kRowTableAt);
  return 0;
}
PC_R4_OVL(st17, St17_effect_rows_run, 0x80105D04)

// Rows in three groups by row mod 3, each switched by its bit of +0x0C; a
// stopped row keeps its age and entries.
i32 St17_step_selected_effect_rows(Ps1Address record, i32 table) {
  const Ps1Address t = static_cast<Ps1Address>(table);
  const u32 groups = ps1_r8(record + 0x0C);
  for (u32 r = 0; r < kEffectRows; ++r) {
    if (!(groups & (1u << (r % 3)))) continue;
    table_of(t).routine = c_u8(r % 3);
    run_row(t, r);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_selected_effect_rows, 0x80105D40)

i32 St17_step_kind_1_effect_rows(Ps1Address, i32 table) { return run_rows(static_cast<Ps1Address>(table), kEffectRows); }
PC_R4_OVL(st17, St17_step_kind_1_effect_rows, 0x80105EC8)

i32 St17_step_kind_2_effect_rows(Ps1Address, i32 table) { return run_rows(static_cast<Ps1Address>(table), kEffectRows); }
PC_R4_OVL(st17, St17_step_kind_2_effect_rows, 0x80105F90)

i32 St17_step_kind_3_effect_rows(Ps1Address, i32 table) {
  return run_rows(static_cast<Ps1Address>(table), kLastTypeThreeRows);
}
PC_R4_OVL(st17, St17_step_kind_3_effect_rows, 0x80106058)

i32 St17_step_and_draw_effect_entry(i32 table, i32 row, i32 entry) {
  const Ps1Address t = static_cast<Ps1Address>(table);
  const Ps1Address e = t + 0x18 + 0x80 * static_cast<u32>(row) + 16 * static_cast<u32>(entry);
  const auto& tb = table_of(t);
  game_table_fn<i32(Ps1Address, Ps1Address)>(kSparkSteps, tb.routine, "glow spark steps")(t, e);
  if (tb.draw_mask & (1u << row))
    game_table_fn<i32(Ps1Address, u32)>(kGlowWriters, tb.writer, "glow spark writers")(e, tb.colour);
  return 0;
}
PC_R4_OVL(st17, St17_step_and_draw_effect_entry, 0x80106120)

i32 St17_step_slow_growing_glow_spark(Ps1Address, i32 entry) {
  const i32 r = psyq_rand();
  SparkEntry& e = entry_of(entry);
  if (e.state == kSparkIdle) {
    start(e, r, 256 - ((r >> 2) & 7), 0, 0, 0);
  } else if (e.state == kSparkLive) {
    const bool out = age_step(e, 1, 3);
    add(e.pos[2], 16 + ((r >> 6) & 7));
    if (e.life > 52) add(e.pos[1], 8 + ((r >> 4) & 3));
    if (out) e.state = kSparkIdle;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_slow_growing_glow_spark, 0x801061CC)

i32 St17_step_glow_spark_rise_neg_x(Ps1Address, i32 entry) { return rise(entry, -1); }
PC_R4_OVL(st17, St17_step_glow_spark_rise_neg_x, 0x801062CC)

i32 St17_step_glow_spark_rise_pos_x(Ps1Address, i32 entry) { return rise(entry, 1); }
PC_R4_OVL(st17, St17_step_glow_spark_rise_pos_x, 0x801063D8)

i32 St17_step_drifting_glow_spark(Ps1Address, i32 entry) {
  const i32 r = psyq_rand();
  SparkEntry& e = entry_of(entry);
  if (e.state == kSparkIdle) {
    start(e, r, 300 - ((r >> 2) & 31), (r & 0xFF) >> 4, -((r >> 6) & 31), (r >> 8) & 31);
  } else if (e.state == kSparkLive) {
    const bool out = age_step(e, 1, 3);
    add(e.pos[0], 10 + ((r >> 2) & 7));
    add(e.pos[1], -(10 + ((r >> 4) & 7)));
    add(e.pos[2], 42 + ((r >> 6) & 15));
    if (out) e.state = kSparkIdle;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_drifting_glow_spark, 0x801064E4)

// Restarts only in the table's first 180 frames; retired for good after.
i32 St17_step_retiring_glow_spark(Ps1Address table, i32 entry) {
  const i32 r = psyq_rand();
  SparkEntry& e = entry_of(entry);
  if (e.state == kSparkIdle) {
    start(e, r, 200 - ((r >> 2) & 31), 0, -((r >> 6) & 31), -((r >> 8) & 31));
  } else if (e.state == kSparkLive) {
    const bool out = age_step(e, 2, 2);
    add(e.pos[1], -(2 + ((r >> 4) & 7)));
    add(e.pos[2], 24 + ((r >> 6) & 15));
    if (out) e.state = table_of(table).frames <= kRetireAfterFrame ? kSparkIdle : kSparkFinished;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_retiring_glow_spark, 0x80106618)

i32 St17_step_fast_growing_glow_spark(Ps1Address, i32 entry) {
  const i32 r = psyq_rand();
  SparkEntry& e = entry_of(entry);
  if (e.state == kSparkIdle) {
    start(e, r, 80 - ((r >> 2) & 31), 0, 0, 0);
  } else if (e.state == kSparkLive) {
    const bool out = age_step(e, 2, 4);
    add(e.pos[2], 24);
    add(e.pos[1], -(2 + ((r >> 4) & 7)));
    if (out) e.state = kSparkIdle;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_fast_growing_glow_spark, 0x80106760)

// Entries in state 0 or 1 only, over the glow sparks' own cells and page.
i32 St17_spark_write_aged_sprite_packet_early(Ps1Address entry, i32 colour) {
  if (ps1_rec<SparkEntry>(entry).state > kSparkLive) return 0;
  return stg::Stg_spark_write_aged_sprite_packet(entry, colour, kGlowCells);
}
PC_R4_OVL(st17, St17_spark_write_aged_sprite_packet_early, 0x801069BC)

}  // namespace st17

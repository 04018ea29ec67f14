/*
 * Keeps tables of spark rows inside pooled actor records and steps and draws their sparks. A
 * creator call takes a record and fills the table through build; after that Stg_spark_class_run
 * picks a group routine by the record's subtype, and that routine decides which rows run. A
 * running row passes its sparks one by one to Stg_spark_entry_step_and_draw, which calls a motion
 * and then a writer from the overlay's tables. The row's age sets how many sparks run, while each
 * spark's state and life take it from spawn to respawn. Motion, writer, colour and frame count
 * belong to the whole table, not to a row.
 */
#include "game/stage/objects/spark_rows.h"

#include "game/actors/actors.h"
#include "game/render/effect_queue.h"
#include "game/render/hud.h"

namespace stg {

namespace {

SpriteRowTable& rows_of(Ps1Address table) { return ps1_rec<SpriteRowTable>(table); }
SparkEntry& spark_of(i32 spark) { return ps1_rec<SparkEntry>(static_cast<Ps1Address>(spark)); }

struct RowType {
  u8 rows, motion, writer;
  u32 colour;
};
// Indexed by subtype, so the order must match kRowsByHealth to kRowsSixAlways. The 0 in the
// switched entry is never taken as a count: Stg_rowtab_create passes its own and
// Stg_row_table_alloc refuses that type.
constexpr RowType kRowTypes[4] = {
    {3, 0, 1, 0x2E808080},  // by health
    {6, 1, 1, 0x2E404040},  // six (the group routine sets the motion per row)
    {0, 3, 0, 0x2E808080},  // switched: the creator's count
    {6, 4, 2, 0x2E404040},  // six always
};

// The fields both creators write into a taken record.
Ps1Address build(Ps1Address r, Ps1Address creator, u8 type, u8 count, Ps1Address points) {
  auto& a = ps1_rec<ActorRecord>(r);
  a.flags = 1;
  a.kind = kSpriteRowKind;
  a.slot = 0;
  a.subtype = type;
  for (u8& b : a.spawn) b = 0;
  auto& t = rows_of(r + kSpriteRowTableAt);
  const RowType& rt = kRowTypes[type];
  t.motion = rt.motion;
  t.rows = count;
  t.writer = rt.writer;
  t.colour = rt.colour;
  t.draw_mask = kSparkRowsDrawn;
  t.owner = ps1_r8(creator + 1);
  t.frames = 0;
  // Rows from count on are left as they were, so a group routine must not run them. By health runs
  // at most its 3, and the two six-row types are built with 6.
  for (u32 i = 0; i < count; ++i) {
    t.age[i] = kSparkRowStartAge;
    for (SparkEntry& e : t.spark[i]) {
      // Points are 8 bytes apart, one for each row. The address is stored, not the position, so a
      // respawn starts from wherever the point is by then.
      e.source = points + 8 * i;
      e.state = kSparkIdle;
      e.age = 0;
      e.life = 0;
    }
  }
  return r;
}

// Runs the first age >> 3 sparks and then ages the row, so a row grows by one spark every eight
// runs. The start age of 7 gives none and becomes 8, ages 8 to 15 run one spark, and 64 runs all
// eight. The age stops at 64, which keeps the count inside the row's eight entries.
void run_row(Ps1Address table, u32 row, const SparkRows& k) {
  u8& age = rows_of(table).age[row];
  const u32 n = age >> 3;
  if (n != 0) {
    for (u32 e = 0; e < n; ++e) Stg_spark_entry_step_and_draw(table, static_cast<i32>(row), static_cast<i32>(e), k);
    if (age < kSparkRowFullAge) ++age;
  } else {
    ++age;
  }
}

void rest_row(Ps1Address table, u32 row) {
  auto& t = rows_of(table);
  // At age 7 or less the row has run no spark since it was built or last reset, so there is
  // nothing to clear.
  if (t.age[row] <= kSparkRowStartAge) return;
  t.age[row] = kSparkRowStartAge;
  for (SparkEntry& e : t.spark[row]) {
    e.state = kSparkIdle;
    e.age = 0;
    e.life = 0;
  }
}

// Leaves life and half size to the caller. The source is read here and not in the live steps, so a
// spark in flight does not follow a moving source.
void spawn_at_source(SparkEntry& e, i32 dx, i32 dy, i32 dz) {
  const Ps1Address s = e.source;
  e.pos[0] = c_s16(c_add(ps1_load<i16>(s), dx));
  e.pos[1] = c_s16(c_add(ps1_load<i16>(s + 2), dy));
  e.pos[2] = c_s16(c_add(ps1_load<i16>(s + 4), dz));
  e.state = kSparkLive;
  e.age = 0;
}

void add(i16& v, i32 d) { v = c_s16(c_add(v, d)); }

// A life run out: the spark respawns on its next step.
void count_down(SparkEntry& e) {
  add(e.life, -1);
  if (e.life == 0) e.state = kSparkIdle;
}

// The rise with z drift and the plain rise share their spawn and step but
// for the drift.
i32 rise(i32 spark, bool drift_z) {
  // One draw serves every value, and the bit fields overlap: life uses bits 0-2, size 2-4, x 4-8
  // and z 6-10. It is made before the state is tested, so each call uses up exactly one random
  // number.
  const i32 r = psyq_rand();
  SparkEntry& e = spark_of(spark);
  if (e.state == kSparkIdle) {
    e.life = c_s16(64 - (r & 7));
    e.half_size = c_s16(64 - ((r >> 2) & 7));
    spawn_at_source(e, -((r >> 4) & 31), 0, -((r >> 6) & 31));
  } else if (e.state == kSparkLive) {
    // With a life of at most 64 steps the age ends at 128 or less, which just takes a channel of
    // 0x80 down to 0.
    e.age = c_u8(e.age + 2);
    add(e.pos[1], -(8 + (r & 7)));
    add(e.half_size, 2);
    if (drift_z) add(e.pos[2], 16 + ((r >> 2) & 7));
    count_down(e);
  }
  return 0;
}

// The two sideways drifts: x moves by `side` (1 or -1) times the drift.
i32 drift(i32 spark, i32 side) {
  const i32 r = psyq_rand();
  SparkEntry& e = spark_of(spark);
  if (e.state == kSparkIdle) {
    e.life = c_s16(64 - (r & 7));
    // Each side spawns on the side it drifts towards, but takes size and offsets from different
    // bits of the draw. Folding the branches into one with a sign would change the pattern.
    if (side < 0) {
      e.half_size = c_s16(196 - ((r >> 1) & 7));
      spawn_at_source(e, -((r >> 2) & 63), 0, -((r >> 4) & 63));
    } else {
      e.half_size = c_s16(196 - ((r >> 2) & 7));
      spawn_at_source(e, (r >> 4) & 63, 0, -((r >> 6) & 63));
    }
  } else if (e.state == kSparkLive) {
    e.age = c_u8(e.age + 1);
    add(e.half_size, 3);
    add(e.pos[0], side * (12 + (r & 7)));
    add(e.pos[1], -(12 + ((r >> 2) & 7)));
    add(e.pos[2], 16 + ((r >> 4) & 7));
    count_down(e);
  }
  return 0;
}

// The primitive a writer fills, or 0 when the queue is full.
// MENDED: past 256 queued sprites the queue hands out 0 instead of the
// record at console address 0, and the writer skips its sprite rather than
// scribbling over the bottom of RAM.
void write(const SparkEntry& e, i32 colour, u32 uv0, u32 uv1, u32 uv2, u32 uv3) {
  const Ps1Address p = Effect_take_sprite_primitive();
  if (p == 0) return;
  // One subtraction lowers all three colour channels by the age: age 16 turns 0x2E808080 into
  // 0x2E707070. The channels stay separate as long as none is smaller than the age.
  ps1_w32(p + 0x04, static_cast<u32>(c_sub(colour, c_mul(e.age, 0x010101))));
  // The 16-bit casts stop a negative x from spreading its sign into the y half.
  ps1_w32(p + 0x08, static_cast<u32>(c_u16(e.pos[0])) | static_cast<u32>(c_u16(e.pos[1])) << 16);
  ps1_w32(p + 0x0C, uv0);
  ps1_w32(p + 0x10, static_cast<u32>(static_cast<i32>(e.pos[2])));
  ps1_w32(p + 0x14, uv1);
  ps1_w32(p + 0x18, c_u16(e.half_size));
  ps1_w32(p + 0x1C, uv2);
  ps1_w32(p + kSpriteFlags, kSpriteNoDepthCue);
  ps1_w32(p + 0x24, uv3);
}

void write_aged(const SparkEntry& e, i32 colour, Ps1Address cells, u32 tpage) {
  // QUIRK: the life indexes the cell bytes unchecked (a negative life reads
  // the overlay bytes before them).
  const u32 u = ps1_r8(c_add(static_cast<i32>(cells), c_sra(e.life, 2)));
  // The four corners span 32 by 32 texels, u to u + 31 and v 0 to 31. Life 64 reads cell byte 16
  // and lives 3 to 0 read byte 0, so the motions here walk the cells backwards.
  write(e, colour, 0x3D480000u | u, tpage << 16 | (u + 31), 0x1F00u | u, (u + 31) | 0x1F00u);
}

}  // namespace

i32 Stg_row_table_alloc(Ps1Address creator, i32 type, i32 points) {
  const Ps1Address r = Pool_take_class20_actor();
  if (r == 0) return 0;
  // The switched type is refused because it needs a count from its creator; any other value would
  // index past kRowTypes. The record is already taken by now, so it must be handed back before
  // returning 0.
  if (type != kRowsByHealth && type != kRowsSix && type != kRowsSixAlways) {
    func_80031824(r);
    return 0;
  }
  const u8 t = c_u8(type);
  return static_cast<i32>(build(r, creator, t, kRowTypes[t].rows, static_cast<Ps1Address>(points)));
}

i32 Stg_rowtab_create(Ps1Address creator, i32 count, i32 points) {
  const Ps1Address r = Pool_take_class20_actor();
  if (r == 0) return 0;
  // A count above six would make build write past the age and spark arrays.
  if (count < 1 || count > static_cast<i32>(kSparkRows)) {
    func_80031824(r);
    return 0;
  }
  build(r, creator, kRowsSwitched, c_u8(count), static_cast<Ps1Address>(points));
  auto& a = ps1_rec<ActorRecord>(r);
  a.enable = c_u8(a.enable | 0x20);  // kept across area changes
  a.unk_10 = 0;
  return static_cast<i32>(r);
}

// Affects drawing alone: a masked row still steps its sparks, so it comes back in mid-motion when
// its bit is set again.
i32 Stg_set_f89_low6(Ps1Address record, i32 mask) {
  rows_of(record + kSpriteRowTableAt).draw_mask = c_u8(mask & kSparkRowsDrawn);
  return 0;
}

i32 Stg_spark_class_run(Ps1Address record, const SparkRows& k) {
  const Ps1Address table = record + kSpriteRowTableAt;
  game_table_fn<i32(Ps1Address, Ps1Address)>(k.routines, ps1_r8(record + kRecSubtype), "spark group routines")(
      record, table);
  return 0;
}

i32 Stg_spark_groups_step(Ps1Address record, i32 table, const SparkRows& k) {
  const Ps1Address t = static_cast<Ps1Address>(table);
  const u32 bits = ps1_r8(record + 0x0C);
  for (u32 i = 0; i < rows_of(t).rows; ++i) {
    if (bits & (1u << i))
      run_row(t, i, k);
    else
      rest_row(t, i);
  }
  return 0;
}

i32 Stg_spark_groups_step_six(Ps1Address record, i32 table, const SparkRows& k) {
  const Ps1Address t = static_cast<Ps1Address>(table);
  for (u32 i = 0; i < kSparkRows; ++i) {
    // All rows share the one motion field, so it has to be set before each run_row. Row 4, for
    // example, uses motion 2 and tests bit 1 of the byte at +0x0D.
    rows_of(t).motion = i < 3 ? 1 : 2;
    const u32 bits = ps1_r8(record + (i < 3 ? 0x0C : 0x0D));
    if (bits & (1u << (i % 3)))
      run_row(t, i, k);
    else
      rest_row(t, i);
  }
  return 0;
}

i32 Stg_spark_groups_step_by_health(Ps1Address, i32 table, const SparkRows& k) {
  // With a second value of 100, q is 25: a first value up to 25 runs three rows, 26 to 50 two, 51
  // to 75 one, and above that none.
  const i32 h = ps1_load<i16>(kStageHealthBarAddr), m = ps1_load<i16>(kStageHealthBarAddr + 2);
  const i32 q = m / 4;
  // Rows that do not run keep their sparks as they are: no rest here.
  u32 n = 0;
  if (h <= q)
    n = 3;
  else if (h <= m / 2)
    n = 2;
  else if (h <= 3 * q)
    n = 1;
  for (u32 i = 0; i < n; ++i) run_row(static_cast<Ps1Address>(table), i, k);
  return 0;
}

i32 Stg_spark_groups_step_six_always(Ps1Address, i32 table, const SparkRows& k) {
  const Ps1Address t = static_cast<Ps1Address>(table);
  for (u32 i = 0; i < kSparkRows; ++i) run_row(t, i, k);
  auto& tb = rows_of(t);
  tb.frames = tb.frames + 1;
  return 0;
}

i32 Stg_spark_entry_step_and_draw(Ps1Address table, i32 row, i32 entry, const SparkRows& k) {
  const Ps1Address spark = table + 0x14 + 0x80 * static_cast<u32>(row) + 16 * static_cast<u32>(entry);
  const auto& t = rows_of(table);
  // The motion comes before the writer, so a fresh spark is drawn at its spawn point in the same
  // call, and one whose life has just run out is still passed to the writer.
  game_table_fn<i32(Ps1Address, Ps1Address)>(k.routines + kSparkMotionsAt, t.motion, "spark motions")(table, spark);
  if (t.draw_mask & (1u << row))
    game_table_fn<i32(Ps1Address, u32)>(k.routines + kSparkWritersAt, t.writer, "spark writers")(spark, t.colour);
  return 0;
}

i32 Stg_spark_step_rise_drift_z(Ps1Address, i32 spark) { return rise(spark, true); }
i32 Stg_spark_step_rise(Ps1Address, i32 spark) { return rise(spark, false); }
i32 Stg_spark_step_rise_drift_neg_x_z(Ps1Address, i32 spark) { return drift(spark, -1); }
i32 Stg_spark_step_rise_drift_x_z(Ps1Address, i32 spark) { return drift(spark, 1); }

i32 Stg_spark_step_slow_rise(Ps1Address table, i32 spark) {
  const i32 r = psyq_rand();
  SparkEntry& e = spark_of(spark);
  if (e.state == kSparkIdle) {
    e.life = c_s16(64 - (r & 3));
    e.half_size = c_s16(7 - ((r >> 2) & 1));
    spawn_at_source(e, -((r >> 4) & 3), -((r >> 6) & 3), -((r >> 8) & 3));
  } else if (e.state == kSparkLive) {
    e.age = c_u8(e.age + 1);
    add(e.pos[1], -1);
    add(e.life, -1);
    // While frames is 300 or less an ended spark goes idle and respawns. Later it becomes
    // finished, a state neither branch here handles, so the rows die out as each spark ends.
    if (e.life == 0) e.state = rows_of(table).frames > kSlowRiseLastFrame ? kSparkFinished : kSparkIdle;
  }
  return 0;
}

i32 Stg_spark_write_sprite_packet(Ps1Address spark, i32 colour) {
  write(spark_of(static_cast<i32>(spark)), colour, 0x3D480040, 0x004E005F, 0x1F40, 0x1F5F);
  return 0;
}

i32 Stg_spark_write_aged_sprite_packet(Ps1Address spark, i32 colour, Ps1Address cells) {
  write_aged(spark_of(static_cast<i32>(spark)), colour, cells, 0x004E);
  return 0;
}

i32 Stg_spark_write_aged_sprite_packet_early(Ps1Address spark, i32 colour, Ps1Address cells) {
  const SparkEntry& e = spark_of(static_cast<i32>(spark));
  // A finished spark keeps its last position and would otherwise go on being drawn there.
  if (e.state > kSparkLive) return 0;
  write_aged(e, colour, cells, 0x002E);
  return 0;
}

}  // namespace stg

#include "game/stage/framework/zone_spawns.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"

namespace stg {
namespace {

constexpr u32 kLastStage = 0x1E;
constexpr u16 kTableEnd = 0xFFFF;

// Player i16 x and z.
constexpr Ps1Address kPlayerX = kPlayerRecordAddr + 0x14;
constexpr Ps1Address kPlayerZ = kPlayerRecordAddr + 0x18;

struct Watcher {
  static constexpr u32 kZoneList = 0x14, kZone = 0x18, kZoneId = 0x1C, kZoneMark = 0x1D;
};

Ps1Address spawned_table(const ZoneWatch& z) { return z.block + 0x10; }

// The saved mask word of a class in B and the pool it copies.
Ps1Address saved_mask(const ZoneWatch& z, u32 cls) {
  switch (cls) {
    case 0x40: return z.block;
    case 0x20: return z.block + 4;
    case 0x60: return z.block + 8;
    default: return z.block + 0x0C;
  }
}
const ObjectPool& pool_of(u32 cls) {
  switch (cls) {
    case 0x40: return kPool40;
    case 0x20: return kPool20;
    case 0x60: return kPool60;
    default: return kPoolE0;
  }
}
bool watched_class(u32 cls) { return cls == 0x20 || cls == 0x40 || cls == 0x60 || cls == 0xE0; }

// The object was live at the last update and its slot is free now. A slot
// freed and taken again between two updates is not seen.
bool gone_since_update(const ZoneWatch& z, u32 id, u32 cls) {
  const u32 bit = pool_bit(id & 0x1F);
  return (ps1_r32(saved_mask(z, cls)) & bit) != 0 && (ps1_r32(pool_of(cls).occupancy) & bit) == 0;
}

const ZoneSpawnEntry& zone_row(Ps1Address zone, u32 row) {
  return ps1_rec<ZoneSpawnEntry>(ps1_rec<ZoneRecord>(zone).spawns + sizeof(ZoneSpawnEntry) * row);
}
void mark_row_gone(Ps1Address zone, u32 row) { func_8001DA8C(zone_row(zone, row).gone_flag); }
// MENDED: the console released whatever record held the id's pool slot; one
// freed and taken again between two updates (by another spawner) was ended in
// the row's place. A record is the row's while it is live and its pool slot
// was not taken again since this watcher spawned it (its own kind and subtype
// may change); any other is left alone and forgotten.
bool still_the_rows(const ZoneWatch& z, Ps1Address record) { return scene_zone_still_spawned(z.block, record); }

template <typename F>
void each_spawned(const ZoneWatch& z, F&& f) {
  for (Ps1Address e = spawned_table(z); ps1_r16(e) != kTableEnd; e += 2) {
    const u32 entry = ps1_r16(e);
    const u32 id = entry >> 8;
    const u32 cls = Pool_class_of_id(id);
    if (watched_class(cls)) f(id, cls, entry & 0xFF);
  }
}

// MENDED: the console indexed the zone table by the stage and area bytes
// unchecked; a stage or area with no zone list read stray words as zones.
Ps1Address zone_list(const ZoneWatch& z) {
  const i32 stage = c_s8(ps1_r8(kGameStageArea));
  const i32 a = area();
  if (stage < 0 || static_cast<u32>(stage) > kLastStage || a < 0)
    ps1_fatal("zone table 0x%08X: stage %d area %d is out of range", z.zone_table, stage, a);
  const Ps1Address areas = ps1_r32(z.zone_table + 4 * static_cast<u32>(stage));
  if (areas == 0) ps1_fatal("zone table 0x%08X has no areas for stage %d", z.zone_table, stage);
  const Ps1Address list = ps1_r32(areas + 4 * static_cast<u32>(a));
  if (list == 0) ps1_fatal("zone table 0x%08X has no zones for stage %d area %d", z.zone_table, stage, a);
  return list;
}

bool player_in(const ZoneRecord& r) {
  const u32 cx = static_cast<u32>(c_sub(c_sra(ps1_load<i16>(kPlayerX), 9), r.cell_x));
  const u32 cz = static_cast<u32>(c_sub(c_sra(ps1_load<i16>(kPlayerZ), 9), r.cell_z));
  return cx < r.width && cz < r.depth;
}

void place_mover(Ps1Address rec, Ps1Address row_addr, const ZoneSpawnEntry& row, bool slot_bytes) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.flags = row.flags;
  h.kind = row.kind;
  h.subtype = row.subtype;
  if (slot_bytes) {
    h.slot = row.slot;
    ps1_w8(rec + 5, row.byte_05);
  }
  ps1_w32(rec + 0x0C, row.parameter);
  const i32 pos[3] = {row.x, row.y, row.z};
  for (u32 i = 0; i < 3; ++i) {
    ps1_w32(rec + 0x1C + 4 * i, static_cast<u32>(c_sll(pos[i], 16)));
    ps1_w32(rec + 0x34 + 4 * i, static_cast<u32>(c_sll(pos[i], 16)));
  }
  std::memcpy(ps1_to_host(rec + 0x14), ps1_to_host(row_addr + 0x0C), 8);
  std::memcpy(ps1_to_host(rec + 0x2C), ps1_to_host(row_addr + 0x0C), 8);
  const u16 yaw = c_u16(row.yaw_16 * 16);
  for (u32 base : {0x54u, 0x5Cu}) {
    ps1_w16(rec + base, 0);
    ps1_w16(rec + base + 2, yaw);
    ps1_w16(rec + base + 4, 0);
  }
}

void place_prop(Ps1Address rec, Ps1Address row_addr, const ZoneSpawnEntry& row) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.flags = row.flags;
  h.kind = row.kind;
  h.subtype = row.subtype;
  ps1_w32(rec + 0x0C, row.parameter);
  std::memcpy(ps1_to_host(rec + 0x38), ps1_to_host(row_addr + 0x0C), 8);
  ps1_store<i16>(rec + 0x1C, row.x);
  ps1_store<i16>(rec + 0x1E, row.y);
  ps1_store<i16>(rec + 0x20, row.z);
}

}  // namespace

i32 Stg_watch_init(Ps1Address watcher, const ZoneWatch& z) {
  ps1_w8(watcher, 1);
  ps1_w8(watcher + Watcher::kZoneId, 0xFF);
  ps1_w32(watcher + Watcher::kZoneList, zone_list(z));
  ps1_w32(watcher + Watcher::kZone, 0);
  ps1_w16(spawned_table(z), kTableEnd);
  Sce_flag_clear(z.init_flag);
  ps1_rec<ObjectHeader>(watcher).mode = 1;
  return Stg_watch_update(watcher, z);
}

// QUIRK: the scan does not stop at the first zone that holds the player; with
// overlapping zones of other ids the last one becomes current. The console
// ended the old population once for each of them; the records a first pass
// ended are no longer live, so later passes only forget them.
i32 Stg_watch_update(Ps1Address watcher, const ZoneWatch& z) {
  for (Ps1Address a = ps1_r32(watcher + Watcher::kZoneList); ps1_load<i16>(a) != -1; a += sizeof(ZoneRecord)) {
    const ZoneRecord r = ps1_rec<ZoneRecord>(a);
    const i32 current = c_s8(ps1_r8(watcher + Watcher::kZoneId));
    if (r.zone_id == current) {
      each_spawned(z, [&](u32 id, u32 cls, u32 row) {
        if (gone_since_update(z, id, cls)) mark_row_gone(a, row);
      });
      continue;
    }
    if (!player_in(r)) continue;
    if (ps1_r8(watcher + Watcher::kZoneId) != 0xFF && ps1_r16(spawned_table(z)) != kTableEnd) {
      const Ps1Address left = ps1_r32(watcher + Watcher::kZone);
      each_spawned(z, [&](u32 id, u32 cls, u32 row) {
        const Ps1Address rec = func_80036294(id);
        if (gone_since_update(z, id, cls))
          mark_row_gone(left, row);
        else if (still_the_rows(z, rec))
          release_through_kind(rec, cls);
      });
    }
    ps1_w32(watcher + Watcher::kZone, a);
    ps1_rec<ObjectHeader>(watcher).mode = 2;
  }
  for (u32 cls : {0x20u, 0x40u, 0x60u, 0xE0u}) ps1_w32(saved_mask(z, cls), ps1_r32(pool_of(cls).occupancy));
  return 0;
}

i32 Stg_watch_spawn_list(Ps1Address watcher, const ZoneWatch& z) {
  const Ps1Address zone = ps1_r32(watcher + Watcher::kZone);
  const ZoneRecord r = ps1_rec<ZoneRecord>(zone);
  Ps1Address out = spawned_table(z);
  u32 index = 0;
  for (Ps1Address a = r.spawns; ps1_r8(a) != 0xFF; a += sizeof(ZoneSpawnEntry), ++index) {
    const ZoneSpawnEntry row = ps1_rec<ZoneSpawnEntry>(a);
    if (Sce_flag_test(row.gone_flag)) continue;
    Ps1Address rec = 0;
    switch (row.pool_class) {
      case 0x20:
      case 0x40:
        rec = row.pool_class == 0x20 ? Pool_take_class20_actor() : Pool_take_class40_actor();
        if (rec != 0) place_mover(rec, a, row, true);
        break;
      case 0x60:
        rec = func_80031518();
        if (rec != 0) place_mover(rec, a, row, false);
        break;
      case 0xE0:
        rec = Pool_take_classE0_object();
        if (rec != 0) place_prop(rec, a, row);
        break;
      default: break;
    }
    if (rec == 0) continue;
    scene_note_zone_spawn(z.block, rec);
    // The table's size is the stage data's: one entry per spawn row at most.
    ps1_w16(out, c_u16((static_cast<u32>(ps1_r8(rec + 1)) << 8) | (index & 0xFF)));
    out += 2;
  }
  ps1_w16(out, kTableEnd);
  ps1_w8(watcher + Watcher::kZoneId, c_u8(r.zone_id));
  ps1_w8(watcher + Watcher::kZoneMark, c_u8(r.mark));
  ps1_rec<ObjectHeader>(watcher).mode = 1;
  return 0;
}

}  // namespace stg

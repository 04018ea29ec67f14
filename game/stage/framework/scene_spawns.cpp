#include "game/stage/framework/scene_spawns.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"

namespace stg {
namespace {

constexpr u8 kKeptAcrossAreas = 0x20;

// MENDED: slots come from stage data and stage scripts; the console masked
// only the shift, so a slot above 31 indexed past the 32 addresses.
u32 checked_slot(i32 slot, const char* what) {
  if (slot < 0 || slot > 31) ps1_fatal("%s: scene slot %d is outside 0-31", what, slot);
  return static_cast<u32>(slot);
}

Ps1Address slot_address(const SpawnedMask& m, u32 s) { return m.addresses + 4 * s; }

// A slot address of 0 names no record (a spawn list slot never filled); a
// record freed or taken again since its spawn is only forgotten.
void release_slot(const SpawnedMask& m, u32 s) {
  const Ps1Address rec = ps1_r32(slot_address(m, s));
  if (rec == 0 || !scene_still_spawned(kKeptListSpawnNotes, m.addresses, s, rec)) return;
  const u32 cls = Pool_class_of_id(ps1_rec<ObjectHeader>(rec).id);
  if (cls == 0x20 || cls == 0x60) release_through_kind(rec, cls);
}

Ps1Address kind_list(Ps1Address scratch_word, u32 kind, const char* what) {
  const Ps1Address table = ps1_r32(scratch_word);
  const Ps1Address list = ps1_r32(table + 4 * kind);
  if (list == 0) game_table_null(what, table, kind);
  return list;
}

// The fields a walked row gives every taken record.
void place_row_header(Ps1Address rec, const AreaSpawnRow& row) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.flags = row.flags;
  h.kind = row.kind;
  h.subtype = row.subtype;
  ps1_w8(rec + 4, c_u8(row.header_4));
  ps1_w8(rec + 5, c_u8(row.header_4 >> 8));
  ps1_w32(rec + 0x0C, static_cast<u32>(row.parameter));
}

void place_row_moving(Ps1Address rec, const AreaSpawnRow& row) {
  place_row_header(rec, row);
  ps1_w16(rec + 0x56, c_u16(row.yaw_16 * 16));
  const i32 pos[3] = {row.x, row.y, row.z};
  for (u32 i = 0; i < 3; ++i) {
    ps1_store<i16>(rec + 0x14 + 2 * i, c_s16(pos[i]));
    ps1_w32(rec + 0x1C + 4 * i, static_cast<u32>(c_sll(pos[i], 16)));
  }
}

void place_row_prop(Ps1Address rec, const AreaSpawnRow& row) {
  place_row_header(rec, row);
  ps1_store<i16>(rec + 0x38, row.x);
  ps1_store<i16>(rec + 0x3A, row.y);
  ps1_store<i16>(rec + 0x3C, row.z);
}

// A full pool makes the row create nothing.
void take_class20(const AreaSpawnRow& row) {
  if (const Ps1Address rec = Pool_take_class20_actor()) place_row_moving(rec, row);
}

void take_classE0(const AreaSpawnRow& row) {
  if (const Ps1Address rec = Pool_take_classE0_object()) place_row_prop(rec, row);
}

// A 16.16 value rounded to its coordinate (bit 15 added to the high half).
i32 round_fx(i32 v) { return c_s16(c_sra(c_add(v, 0x8000), 16)); }

struct TallyRow {
  u32 gone[3];
  u32 gate;
  u32 result[3];
};

}  // namespace

void release_through_kind(Ps1Address record, u32 cls) {
  auto& h = ps1_rec<ObjectHeader>(record);
  h.mode = 2;
  switch (cls) {
    case 0x20:
      call({kind_list(kScratchKindTable20, h.kind, "class-0x20 kind table"), 0}, h.slot, record,
           "class-0x20 routine list");
      break;
    case 0x40:
      call({kind_list(kScratchKindTable40, h.kind, "class-0x40 kind table"), 0}, h.slot, record,
           "class-0x40 routine list");
      break;
    case 0x60: call({ps1_r32(kScratchKindTable60), 0}, h.kind, record, "class-0x60 kind table"); break;
    case 0xE0: call({ps1_r32(kScratchKindTableE0), 0}, h.kind, record, "class-0xE0 kind table"); break;
    default: break;
  }
}

i32 Stg_spawn_list_by_index(i32 list, const SpawnListTable& t) {
  // MENDED: the list number is a signed byte; below 0 the console read the
  // words before the table as a list.
  const i32 n = c_s8(list);
  if (n < 0) ps1_fatal("spawn list number %d is negative", n);
  ps1_w32(t.spawned.mask, 0);
  const auto pair = ps1_rec<SpawnListPair>(t.pairs + 8 * static_cast<u32>(n));
  if (pair.count == 0) return 0;
  auto& scene = ps1_rec<SceneWork>(kSceneWorkAddr);
  for (u32 i = 0; i < pair.count; ++i) {
    const Ps1Address spawn = pair.records + 20 * i;
    const u32 s = checked_slot(ps1_r8(spawn), "spawn list");
    Scene_spawn_record(spawn);
    // QUIRK: a full pool leaves the slot word at the record it named before,
    // which then is the one marked and later released.
    const Ps1Address rec = scene.slots[s];
    ps1_w32(slot_address(t.spawned, s), rec);
    scene_note_spawn(kKeptListSpawnNotes, t.spawned.addresses, s, rec);
    if (rec != 0) ps1_rec<ObjectHeader>(rec).enable &= static_cast<u8>(~kKeptAcrossAreas);
    ps1_w32(t.spawned.mask, ps1_r32(t.spawned.mask) | pool_bit(s));
  }
  return static_cast<i32>(pair.count);
}

i32 Stg_run_queued_obj_handlers(const SpawnedMask& m) {
  while (ps1_r32(m.mask) != 0) {
    for (u32 s = 0; s < 32; ++s) {
      if ((ps1_r32(m.mask) & pool_bit(s)) == 0) continue;
      release_slot(m, s);
      // The mask as it is now: bits a kind routine added are handled in this call.
      ps1_w32(m.mask, ps1_r32(m.mask) & ~pool_bit(s));
      if (ps1_r32(m.mask) == 0) break;
    }
  }
  return 0;
}

i32 Stg_run_queued_obj_slot(i32 slot, const SpawnedMask& m) {
  const u32 s = checked_slot(c_s8(slot), "scene slot release");
  if ((ps1_r32(m.mask) & pool_bit(s)) == 0) return 0;
  release_slot(m, s);
  ps1_w32(m.mask, ps1_r32(m.mask) & ~pool_bit(s));
  return 1;
}

i32 Stg_row_spawn_walk(Ps1Address context, Ps1Address list) {
  bool skip = false;
  for (Ps1Address a = list;; a += sizeof(AreaSpawnRow)) {
    const AreaSpawnRow row = ps1_rec<AreaSpawnRow>(a);
    switch (row.pool_class) {
      case 0x20:
        if (row.kind == 0x35 && Sce_flag_test(ps1_r32(context + 0x34))) {
          skip = true;
        } else if (!skip) {
          if (Sce_flag_test(0x60C)) Sce_flag_clear(0x60C);
          take_class20(row);
        }
        break;
      case 0x60:
        // The skip marker does not hold back class-0x60 rows.
        if (row.kind == 0x2A && ((ps1_r8(a + 8) == 2 && Sce_flag_test(ps1_r32(context + 0x2C))) ||
                                 (ps1_r8(a + 8) == 1 && Sce_flag_test(ps1_r32(context + 0x30))))) {
          skip = true;
        } else {
          if (const Ps1Address rec = func_80031518()) {
            place_row_moving(rec, row);
            skip = false;
          }
        }
        break;
      case 0xE0:
        take_classE0(row);
        skip = false;
        break;
      default: skip = false; break;
    }
    if (ps1_r8(a + sizeof(AreaSpawnRow)) == 0xFF) break;
  }
  return 0;
}

i32 Stg_row_spawn_walk_all(Ps1Address, Ps1Address list) {
  for (Ps1Address a = list; ps1_r8(a) != 0xFF; a += sizeof(AreaSpawnRow)) {
    const AreaSpawnRow row = ps1_rec<AreaSpawnRow>(a);
    if (row.pool_class == 0x20)
      take_class20(row);
    else if (row.pool_class == 0xE0)
      take_classE0(row);
  }
  return 0;
}

i32 Stg_flag_tally_spawn_rows(Ps1Address record, const TallyRows& t) {
  static constexpr TallyRow kRows[3] = {
      {{0x52E, 0x52F, 0x530}, 0x1E, {0x609, 0x60A, 0x60B}},
      {{0x531, 0x532, 0x533}, 0x27, {0x606, 0x607, 0x608}},
      {{0x534, 0x535, 0x536}, 0x44, {0x63E, 0x63F, 0x640}},
  };
  const u32 stage = ps1_r8(kGameStageArea);
  const TallyRow& r = stage == 0x0E ? kRows[0] : stage == 0x14 ? kRows[1] : kRows[2];
  for (u32 i = 0; i < 3; ++i) ps1_w32(record + 0x2C + 4 * i, r.gone[i]);
  if (Sce_flag_test(r.gate)) {
    Pool_defer_classE0_free(record);
    return 0;
  }
  u32 set = 0;
  for (u32 g : r.gone) set += Sce_flag_test(g) ? 1 : 0;
  for (u32 i = 0; i < set; ++i) func_8001DA8C(r.result[i]);
  auto& h = ps1_rec<ObjectHeader>(record);
  if (stage == 0x0E) {
    Stg_row_spawn_walk(record, ps1_r32(t.area_lists + 4 * static_cast<u32>(area())));
    Pool_defer_classE0_free(record);
  } else if (stage == 0x14) {
    if (h.state == 0) {
      Stg_row_spawn_walk_all(record, ps1_r32(t.area_lists + 4 * static_cast<u32>(area())));
      h.state = 1;
    }
  } else if (set == 1 && !Sce_flag_test(0x4B) && (ps1_r32(kTextStatusWord) & 0x00800000) == 0) {
    func_8001DA8C(0x4B);
    func_80053A08(4, 14);
    h.mode = c_u8(h.mode + 1);
  }
  return 0;
}

i32 Stg_spawn_effect_pair_below(Ps1Address actor) {
  const i32 yaw = ps1_load<i16>(actor + 0x56);
  Ps1Address last = 0;
  for (i32 z : {1152, -1152}) {
    const Ps1Address piece = func_80031518();
    if (piece == 0) continue;
    auto& h = ps1_rec<ObjectHeader>(piece);
    h.flags = 3;
    h.kind = 1;
    h.slot = 0;
    ps1_w8(piece + 0x0F, 0x24);
    // The throw's turned offset, worked out in the piece's own motion words
    // that the velocity and the cleared words overwrite just after.
    Offset_rotate_y(piece + 0x44, yaw, 1536, 0, 0);
    const i32 vx = round_fx(ps1_load<i32>(piece + 0x44)), vz = round_fx(ps1_load<i32>(piece + 0x4C));
    std::memcpy(ps1_to_host(piece + 0x1C), ps1_to_host(actor + 0x1C), 12);
    Position_add_rotated_offset(piece + 0x14, piece + 0x1C, yaw, 3200, 6400, z);
    ps1_store<i16>(piece + 0x44, c_s16(c_mul(vx, 256)));
    ps1_store<i16>(piece + 0x46, 0x6000);
    ps1_store<i16>(piece + 0x48, c_s16(c_mul(vz, 256)));
    std::memset(ps1_to_host(piece + 0x4A), 0, 8);
    last = piece;
  }
  if (last != 0) func_8001A050(208, last + 0x14);
  return 0;
}

}  // namespace stg

/*
 * Fills pool records from scene spawn records and area spawn rows, and ends the scene's ones
 * again. A scene spawn takes a record and writes its address to the slot word in SceneWork; the
 * list spawners then copy that word to the tracking table, note the record and set the slot's mask
 * bit. A release starts from the mask bit and ends the record through a routine for its class and
 * kind, unless the note or the pool shows that it is gone. Records from area rows get no slot and
 * no tracking.
 */
#include "game/core/scene_spawn.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/game_states.h"
#include "game/core/scene_script.h"

namespace {

// A bit of the header's enable byte. Scene_alloc_actor_for_slot sets it, Scene_spawn_list and
// Scene_spawn_preserving_slot clear it again, and Scene_spawn_list_entry leaves it set.
constexpr u8 kKeptAcrossAreas = 0x20;

SceneWork& work() { return ps1_rec<SceneWork>(kSceneWorkAddr); }

// MENDED: slots come from data; above 31 the console's mask shift and slot
// word index ran off their 32 entries.
u32 check_slot(u32 slot) {
  if (slot > 31) ps1_fatal("scene slot %u is above 31", slot);
  return slot;
}

Ps1Address tracked(u32 slot) { return kSceneSpawnTrackedAddr + 4 * slot; }

// A spawn that took nothing leaves its slot's note alone: a fresh note for the
// stale slot word would let the release end a record that took that place.
void track(u32 slot, Ps1Address took) {
  ps1_w32(tracked(slot), work().slots[slot]);
  if (took != 0) scene_note_spawn(kKeptSceneSpawnNotes, kSceneSpawnTrackedAddr, slot, took);
  // Slot 0 is the top bit, so slot 3 sets 0x10000000. Scene_release_spawned_actors relies on this
  // order when it counts leading zeros to get a slot back.
  ps1_w32(kSceneSpawnMaskAddr, ps1_r32(kSceneSpawnMaskAddr) | (0x80000000u >> slot));
}

const ObjectPool* pool_of_class(u32 cls) {
  switch (cls) {
    case 0x10: return &kPool10;
    case 0x20: return &kPool20;
    case 0x40: return &kPool40;
    case 0x60: return &kPool60;
    case 0xE0: return &kPoolE0;
    default: return nullptr;
  }
}

// Area spawn rows: the fields every moving record takes from its row.
void place_moving(Ps1Address rec, Ps1Address row_addr, const AreaSpawnRow& row) {
  const i32 pos[3] = {row.x, row.y, row.z};
  for (u32 i = 0; i < 3; ++i) {
    // The whole coordinate goes to the upper half of the word: 5 becomes 0x00050000. Both position
    // copies, at 0x34 and 0x1C, start out equal.
    ps1_w32(rec + 0x34 + 4 * i, static_cast<u32>(c_sll(pos[i], 16)));
    ps1_w32(rec + 0x1C + 4 * i, static_cast<u32>(c_sll(pos[i], 16)));
  }
  // Eight bytes take x, y, z and the halfword after them in one go, again for two copies.
  std::memcpy(ps1_to_host(rec + 0x2C), ps1_to_host(row_addr + 0x0C), 8);
  std::memcpy(ps1_to_host(rec + 0x14), ps1_to_host(row_addr + 0x0C), 8);
  for (u32 off : {0x54u, 0x58u, 0x5Cu, 0x60u}) ps1_w16(rec + off, 0);
  // The middle halfword of each angle triple, the outer ones having just been cleared. A row byte
  // of 64 gives 1024; the largest, 255, gives 4080.
  ps1_w16(rec + 0x56, static_cast<u16>(row.yaw_16 * 16));
  ps1_w16(rec + 0x5E, static_cast<u16>(row.yaw_16 * 16));
}

void place_header(Ps1Address rec, const AreaSpawnRow& row) {
  ps1_w8(rec, row.flags);
  ps1_w16(rec + 2, rec_load<u16>(&row, 2));
  ps1_w16(rec + 4, row.header_4);
}

}  // namespace

void scene_note_spawn(Ps1Address notes, Ps1Address table, u32 slot, Ps1Address record) {
  auto& n = ps1_rec<SpawnNote>(notes + sizeof(SpawnNote) * (slot & 31));
  n.record = record;
  n.retaken = 0;
  // Tells which tracking table the note speaks for: 0x800ACD40 is kept as 0xCD40. Tables that
  // share a notes array can so tell their own notes from another's in the same slot.
  n.owner = c_u16(table);
}

void scene_notes_record_retaken(Ps1Address record) {
  for (Ps1Address notes : {kKeptSceneSpawnNotes, kKeptListSpawnNotes})
    for (u32 i = 0; i < kSpawnNotes; ++i) {
      auto& n = ps1_rec<SpawnNote>(notes + sizeof(SpawnNote) * i);
      if (n.record == record) n.retaken = 1;
    }
  // The zone owners are indexed by the id byte at record + 1, so that byte must already be right
  // when a pool take calls this.
  ps1_w16(kKeptZoneSpawnOwners + 2 * u32{ps1_r8(record + 1)}, 0xFFFF);
}

void scene_note_zone_spawn(Ps1Address block, Ps1Address record) {
  ps1_w16(kKeptZoneSpawnOwners + 2 * u32{ps1_r8(record + 1)}, c_u16(block));
}

bool scene_zone_still_spawned(Ps1Address block, Ps1Address record) {
  return ps1_r16(kKeptZoneSpawnOwners + 2 * u32{ps1_r8(record + 1)}) == c_u16(block) && scene_record_live(record);
}

bool scene_record_live(Ps1Address record) {
  const ObjectPool* p = pool_of_class(Pool_class_of_id(ps1_rec<ObjectHeader>(record).id));
  // A record of no known pool cannot be judged and counts as live, which leaves the decision to
  // the caller's other tests.
  if (p == nullptr) return true;
  const u32 off = record - p->first;
  // The subtraction is unsigned, so an address below the pool wraps to a huge offset and fails the
  // same bound as one past its end. The remainder rejects addresses inside a slot.
  if (off >= p->slots * p->size || off % p->size != 0) return true;
  const u32 bit = pool_bit(off / p->size);
  return (ps1_r32(p->occupancy) & bit) != 0 && (ps1_r32(p->pending) & bit) == 0;
}

bool scene_still_spawned(Ps1Address notes, Ps1Address table, u32 slot, Ps1Address record) {
  const auto& n = ps1_rec<SpawnNote>(notes + sizeof(SpawnNote) * (slot & 31));
  // No matching note means that nothing is known against the record, so it is released as it
  // stands. Only a note that matches both record and table can hold a release back.
  if (n.record != record || n.owner != c_u16(table)) return true;
  return n.retaken == 0 && scene_record_live(record);
}

Ps1Address Scene_alloc_actor_for_slot(u32 slot, u32 kind, u32 pool_class, Ps1Address position) {
  check_slot(slot);
  Ps1Address rec = 0;
  switch (pool_class) {
    case 0x20: rec = Pool_take_class20_actor(); break;
    case 0x40: rec = Pool_take_class40_actor(); break;
    case 0x60: rec = func_80031518(); break;
    case 0xE0: rec = Pool_take_classE0_object(); break;
    default: return 0;
  }
  // An empty pool leaves the slot word untouched, so it still holds the address from before.
  if (rec == 0) return 0;
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.enable |= kKeptAcrossAreas;
  h.flags = 1;
  h.kind = static_cast<u8>(kind);
  const i16 x = static_cast<i16>(ps1_r16(position)), y = static_cast<i16>(ps1_r16(position + 2)),
            z = static_cast<i16>(ps1_r16(position + 4)), angle = static_cast<i16>(ps1_r16(position + 6));
  if (pool_class == 0xE0) {
    // Class 0xE0 takes the eight position bytes, angle included, unchanged at 0x38. The other
    // classes get whole coordinates, the angle as the middle of three, and coordinates shifted up
    // by 16.
    ps1_w32(rec + 0x38, ps1_r32(position));
    ps1_w32(rec + 0x3C, ps1_r32(position + 4));
  } else {
    auto& r = ps1_rec<ObjectRecord>(rec);
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.angle[0] = 0;
    r.angle[2] = 0;
    r.angle[1] = angle;
    r.pos_fx[0] = c_sll(x, 16);
    r.pos_fx[1] = c_sll(y, 16);
    r.pos_fx[2] = c_sll(z, 16);
  }
  work().slots[slot] = rec;
  return rec;
}
PC_R4_FN(Scene_alloc_actor_for_slot, PLACEHOLDER)

Ps1Address Scene_spawn_record(Ps1Address spawn) {
  const auto& s = ps1_rec<SceneSpawnRecord>(spawn);
  // The position argument is the address of the record's own x, y, z and angle halfwords, read in
  // that order.
  const Ps1Address rec = Scene_alloc_actor_for_slot(s.slot, s.kind, s.pool_class, spawn + 0x0C);
  if (rec == 0) return 0;
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.subtype = s.subtype;
  h.slot = s.header_4;
  ps1_w32(rec + 0x0C, static_cast<u32>(s.parameter));
  return rec;
}
PC_R4_FN(Scene_spawn_record, PLACEHOLDER)

Ps1Address Scene_spawn_preserving_slot(Ps1Address spawn) {
  const u32 slot = check_slot(ps1_rec<SceneSpawnRecord>(spawn).slot);
  const u32 before = work().slots[slot];
  const Ps1Address rec = Scene_spawn_record(spawn);
  if (rec == 0) return 0;
  // The allocation has overwritten the slot word, so the old one is put back. The new record
  // enters neither the tracking table nor the mask, and a release by slot does not reach it.
  work().slots[slot] = before;
  ps1_rec<ObjectHeader>(rec).enable &= static_cast<u8>(~kKeptAcrossAreas);
  return rec;
}
PC_R4_FN(Scene_spawn_preserving_slot, PLACEHOLDER)

// QUIRK: a spawn from a full pool leaves the slot word at its previous value,
// and the slot is still tracked with that value.
void Scene_spawn_list(Ps1Address list) {
  const u32 count = ps1_r32(list);
  const Ps1Address records = ps1_r32(list + 4);
  for (u32 i = 0; i < count; ++i) {
    const Ps1Address spawn = records + i * sizeof(SceneSpawnRecord);
    const u32 slot = check_slot(ps1_rec<SceneSpawnRecord>(spawn).slot);
    track(slot, Scene_spawn_record(spawn));
    if (const u32 rec = work().slots[slot]; rec != 0)
      ps1_rec<ObjectHeader>(rec).enable &= static_cast<u8>(~kKeptAcrossAreas);
  }
}
PC_R4_FN(Scene_spawn_list, PLACEHOLDER)

void Scene_spawn_list_entry(Ps1Address list, u32 i) {
  const Ps1Address spawn = ps1_r32(list + 4) + i * sizeof(SceneSpawnRecord);
  const u32 slot = check_slot(ps1_rec<SceneSpawnRecord>(spawn).slot);
  track(slot, Scene_spawn_record(spawn));
}
PC_R4_FN(Scene_spawn_list_entry, PLACEHOLDER)

void Scene_release_spawned_actor(u32 slot) {
  check_slot(slot);
  const u32 bit = 0x80000000u >> slot;
  // An untracked slot is left alone, so releasing a slot twice does nothing the second time.
  if ((ps1_r32(kSceneSpawnMaskAddr) & bit) == 0) return;
  const Ps1Address rec = ps1_r32(tracked(slot));
  if (rec != 0 && scene_still_spawned(kKeptSceneSpawnNotes, kSceneSpawnTrackedAddr, slot, rec)) {
    auto& h = ps1_rec<ObjectHeader>(rec);
    const u32 cls = Pool_class_of_id(h.id);
    if (cls == 0x20 && h.kind == 0x10) {
      func_80031824(rec);
    } else if (cls == 0x20 || cls == 0x40) {
      // The mode is set before the routine runs. Classes 0x20 and 0x40 look up in two levels,
      // first a list by kind and then a routine in it by the header's slot byte, while 0x60 and
      // 0xE0 go straight from kind to routine.
      h.mode = 2;
      const Ps1Address table = ps1_r32(cls == 0x20 ? 0x1F800058 : 0x1F80005C);
      const Ps1Address routines = ps1_r32(table + 4 * h.kind);
      if (routines == 0) game_table_null("scene release: kind routine lists", table, h.kind);
      game_table_fn<void(Ps1Address)>(routines, h.slot, "scene release: kind routine list")(rec);
    } else if (cls == 0x60 || cls == 0xE0) {
      h.mode = 2;
      const Ps1Address table = ps1_r32(cls == 0x60 ? 0x1F800060 : 0x1F80006C);
      game_table_fn<void(Ps1Address)>(table, h.kind, "scene release: kind routines")(rec);
    }
  }
  // Cleared even when the record was not ended; Scene_release_spawned_actors loops until the mask
  // is 0 and would otherwise hang on this slot.
  ps1_w32(kSceneSpawnMaskAddr, ps1_r32(kSceneSpawnMaskAddr) & ~bit);
}
PC_R4_FN(Scene_release_spawned_actor, PLACEHOLDER)

void Scene_release_spawned_actors() {
  // The mask is read again after each release, so changes made by a routine are seen. A mask of
  // 0x50000000 releases slot 1, then slot 3.
  for (u32 mask = ps1_r32(kSceneSpawnMaskAddr); mask != 0; mask = ps1_r32(kSceneSpawnMaskAddr))
    Scene_release_spawned_actor(static_cast<u32>(__builtin_clz(mask)));
}
PC_R4_FN(Scene_release_spawned_actors, PLACEHOLDER)

void Scene_clear_spawned_actor_tracking() {
  // Forgets the records without ending them.
  ps1_w32(kSceneSpawnMaskAddr, 0);
  for (u32 s = 0; s < 32; ++s) ps1_w32(tracked(s), 0);
}
PC_R4_FN(Scene_clear_spawned_actor_tracking, PLACEHOLDER)

void func_8002EA50(Ps1Address rows, i32 with_player) {
  for (Ps1Address a = rows; ps1_r8(a) != 0xFF; a += sizeof(AreaSpawnRow)) {
    const AreaSpawnRow row = ps1_rec<AreaSpawnRow>(a);
    Ps1Address rec = 0;
    switch (row.pool_class) {
      case 0x00:
        if (with_player == 0) break;
        // The bit follows the subtype itself, so subtypes 1 and 2 mark 0x40000000 and 0x20000000
        // though both place the second player record.
        ps1_w32(kPlayerRowMaskAddr, ps1_r32(kPlayerRowMaskAddr) | (0x80000000u >> (row.subtype & 31)));
        rec = row.subtype == 0 ? kPlayerRecordAddr : kPlayerRecord1Addr;
        place_header(rec, row);
        ps1_w32(rec + 0x08, 0);
        place_moving(rec, a, row);
        break;
      case 0x20:
      case 0x40:
      case 0x60: {
        if (row.pool_class == 0x60 && row.kind == 17) {
          // The parked support car: only in the stage and area it was left in.
          const auto& b = game_block();
          // The halfwords at 0x50 and 0x79 of the game block must match, or the row is passed over
          // and no pool record is taken.
          if (b.parked_car == 0 || rec_load<u16>(&b, 0x50) != rec_load<u16>(&b, 0x79)) break;
        }
        rec = row.pool_class == 0x20 ? Pool_take_class20_actor()
              : row.pool_class == 0x40 ? Pool_take_class40_actor()
                                       : func_80031518();
        // An empty pool costs only this row; the walk goes on with the next one.
        if (rec == 0) break;
        place_header(rec, row);
        ps1_w32(rec + 0x0C, static_cast<u32>(row.parameter));
        place_moving(rec, a, row);
        break;
      }
      case 0x80:
      case 0xE0:
        rec = row.pool_class == 0x80 ? func_80031618() : Pool_take_classE0_object();
        if (rec == 0) break;
        place_header(rec, row);
        ps1_w32(rec + 0x0C, static_cast<u32>(row.parameter));
        // These classes keep the raw position bytes at 0x38 and the three coordinates once more as
        // halfwords from 0x1C, without the shifted words of place_moving.
        std::memcpy(ps1_to_host(rec + 0x38), ps1_to_host(a + 0x0C), 8);
        ps1_w16(rec + 0x1C, c_u16(row.x));
        ps1_w16(rec + 0x1E, c_u16(row.y));
        ps1_w16(rec + 0x20, c_u16(row.z));
        break;
      case 0xC0:
        rec = Pool_take_classC0_object();
        if (rec == 0) break;
        place_header(rec, row);
        ps1_w32(rec + 0x0C, static_cast<u32>(row.parameter));
        std::memcpy(ps1_to_host(rec + 0x14), ps1_to_host(a + 0x0C), 8);
        break;
      default:
        break;
    }
  }
}
PC_R4_FN(func_8002EA50, 0x8002EA50)

// Stage overlay 0x06: the city hall's area layer: the lock rows of every area
// entry, the list, pair and single spawns the area handlers and scenes use,
// and the intro and row handlers that populate each area and start its
// story scenes by story flags.
#include "game/stages/st06/city_hall.h"

namespace st06 {
namespace {

// The stage's AreaLockRows: the lock numbers, the state rows by sub-area and
// the two chapter rows of sub-area 0.
constexpr Ps1Address kLockNumbers = 0x801226A4;
constexpr Ps1Address kLockStates = 0x801226AC;  // + 8 x sub-area
constexpr Ps1Address kChapterRowFlag1 = 0x80122714, kChapterRowFlag2 = 0x8012270C;
// Test points: a map tile attribute of 75 under one picks the alternative.
constexpr Ps1Address kPointP0 = 0x80122668, kPointP1 = 0x80122678, kPointP2 = 0x80122680;
constexpr u32 kAlternativeTile = 75;

u8 step_of(Ps1Address block) { return ps1_r8(block + 4); }
void set_step(Ps1Address block, u8 s) { ps1_w8(block + 4, s); }
bool alternative_under(Ps1Address point) { return Map_cell_tile_attr(point) == kAlternativeTile; }
void release_slot(u32 s) { Stg_run_queued_obj_slot(static_cast<i32>(s)); }

// A source row's fields into a taken record.
void fill_from_source(Ps1Address rec, Ps1Address row, u8 subtype) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.flags = 1;
  h.kind = ps1_r8(row + 1);
  h.slot = ps1_r8(row + 2);
  h.subtype = subtype;
  ps1_w32(rec + 0x0C, ps1_r32(row + 8));
  for (u32 a = 0; a < 3; ++a) {
    const i16 v = h16(row + 12 + 2 * a);
    ps1_w16(rec + 0x14 + 2 * a, c_u16(v));
    ps1_w32(rec + 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
  }
  ps1_w16(rec + kRecYaw, ps1_r16(row + 18));
}

// A spawn-once row handler: its work at step 0, then step 255.
template <typename F>
i32 once(Ps1Address block, F work) {
  if (step_of(block) != 0) return 0;
  work();
  set_step(block, 255);
  return 0;
}

// Lists 4-7: slot 5 or 1 by the tile under P0, then slot 3 unless P2's is 75.
i32 spawn_upper_list(Ps1Address block, i32 n) {
  return once(block, [n] {
    St06_spawn_list_into_slots(n);
    release_slot(alternative_under(kPointP0) ? 5 : 1);
    if (!alternative_under(kPointP2)) release_slot(3);
  });
}

// Defaults to the default pair, or starts scene 26 once, or the alternative pair.
i32 pair_or_scene_26(Ps1Address block) {
  return once(block, [] {
    if (flag(19)) {
      St06_spawn_actor_pair_from_sources(kDefaultPair);
    } else if (flag(16)) {
      set_flag(19);
      Scene_start_transition(26);
    } else {
      St06_spawn_actor_pair_from_sources(flag(44) ? kAlternativePair : kDefaultPair);
    }
  });
}

}  // namespace

void St06_setup_area_locks() {
  Scene_clear_spawned_actor_tracking();
  Scene_apply_area_lock_rows(kLockNumbers, c_add(kLockStates, c_mul(8, stg::sub_area())));
  if (stg::sub_area() == 0) {
    if (flag(1))
      Scene_apply_area_lock_rows(kLockNumbers, kChapterRowFlag1);
    else if (flag(2))
      Scene_apply_area_lock_rows(kLockNumbers, kChapterRowFlag2);
  }
  ps1_w32(kAreaOneShotWord, 0);
}

i32 St06_spawn_list_into_slots(i32 n) {
  const auto pair = ps1_rec<SpawnListPair>(kCityHallSpawnLists + 8 * static_cast<u32>(c_s8(n)));
  if (pair.count == 0) return 0;
  for (u32 i = 0; i < pair.count; ++i) {
    const Ps1Address spawn = pair.records + 20 * i;
    const u32 s = ps1_r8(spawn);
    // MENDED: the slot number is a stage data byte; the console masked only
    // the shift and indexed past the 32 slot words with a larger one. Such a
    // row is skipped.
    if (s > 31) continue;
    Scene_spawn_record(spawn);
    // QUIRK: a full pool leaves the scene's slot word at the record it named
    // before, which is then the one tracked and later released.
    const Ps1Address rec = ps1_rec<SceneWork>(kSceneWorkAddr).slots[s];
    ps1_w32(kCityHallSlotTable + 4 * s, rec);
    scene_note_spawn(kKeptListSpawnNotes, kCityHallSlotTable, s, rec);
    if (rec != 0) ps1_rec<ObjectHeader>(rec).enable &= static_cast<u8>(~0x20);
    ps1_w32(kCityHallSpawnedMask, ps1_r32(kCityHallSpawnedMask) | (0x80000000u >> s));
  }
  return static_cast<i32>(pair.count);
}

void St06_set_spawned_actors_state_2() {
  for (u32 s = 0; ps1_r32(kCityHallSpawnedMask) != 0; s = (s + 1) & 31) release_slot(s);
}

Ps1Address St06_spawn_actor_from_source(Ps1Address row) {
  const Ps1Address rec = Pool_take_class20_actor();
  if (rec == 0) return 0;
  fill_from_source(rec, row, ps1_r8(row + 4));
  return rec;
}

void St06_spawn_actor_pair_from_sources(Ps1Address rows) {
  for (u32 i = 0; i < 2; ++i) {
    const Ps1Address rec = Pool_take_class20_actor();
    // MENDED: a failed take clears the word; the console left the old
    // address there, and the pair's release then freed whatever record now
    // stood at it.
    ps1_w32(kCityHallPairWords + 4 * i, rec);
    if (rec != 0) fill_from_source(rec, rows + 20 * i, 1);
  }
}

void St06_release_record_pair() {
  // A word of 0 names no record (a failed take, or a scene slot never filled).
  for (u32 i = 0; i < 2; ++i) free_actor(ps1_r32(kCityHallPairWords + 4 * i));
}

i32 Stg_city_hall_step_opening_scene_trigger(Ps1Address block) {
  switch (step_of(block)) {
    case 0:
      if (flag(71)) {
        St06_spawn_list_into_slots(1);
        set_step(block, 255);
      } else if (flag(2)) {
        Scene_start_transition(98);
        set_flag(71);
        set_step(block, 255);
      } else {
        St06_spawn_list_into_slots(0);
        set_step(block, 1);
      }
      break;
    case 1:
      // Both restart in routine set 3.
      for (u32 s : {3u, 4u}) {
        const Ps1Address r = slot_table_record(s);
        if (r == 0) continue;
        ps1_w8(r + kRecSubtype, s == 3 ? 1 : 0);
        ps1_w8(r + kRecSlot, 3);
        ps1_w32(r + 0x08, 0);
        ps1_w32(r + 0x0C, 0);
      }
      set_step(block, 2);
      break;
    case 2:
      if (flag(1541)) {
        Scene_start_transition(13);
        set_step(block, 3);
      }
      break;
    default: break;
  }
  return 0;
}

i32 St06_spawn_pair_or_start_scene_B_once(Ps1Address block) {
  return once(block, [] {
    if (flag(44)) return;
    if (flag(2)) {
      St06_spawn_actor_pair_from_sources(kDefaultPair);
    } else {
      set_flag(2);
      Scene_start_transition(11);
    }
  });
}

i32 Stg_city_hall_step_raid_scenes(Ps1Address block) {
  switch (step_of(block)) {
    case 0:
      if (flag(1601)) {
        set_step(block, 2);
        break;
      }
      // Locks 5 and 0 engaged with their state bits clear.
      set_flag(2021);
      set_flag(2016);
      Sce_flag_clear(1989);
      Sce_flag_clear(1984);
      set_flag(1568);
      Scene_start_transition(15);
      if (const Ps1Address rec = Pool_take_classC0_object()) {
        auto& h = ps1_rec<ObjectHeader>(rec);
        h.flags = 1;
        h.kind = 8;
      }
      set_step(block, 1);
      break;
    case 1:
      if (flag(1569)) {
        // Started again every frame while the flag stays set.
        Scene_start_transition(16);
      } else if (flag(1600)) {
        if (!flag(1584)) {
          set_flag(1601);
          Scene_start_transition(17);
        }
        set_step(block, 2);
      }
      break;
    case 2:
      Scene_start_transition(19);
      set_step(block, 255);
      break;
    default: break;
  }
  return 0;
}

i32 St06_start_scene_12_once_by_flag_630(Ps1Address block) {
  return once(block, [] {
    if (flag(1584)) return;
    set_flag(1584);
    Scene_start_transition(18);
  });
}

i32 St06_spawn_area_list_02_and_start_slot_actor(Ps1Address block) {
  return once(block, [] {
    St06_spawn_list_into_slots(2);
    release_slot(alternative_under(kPointP0) ? 3 : 2);
  });
}

i32 St06_start_scene_1A_or_spawn_pair_once_a(Ps1Address block) { return pair_or_scene_26(block); }
i32 St06_start_scene_1A_or_spawn_pair_once_b(Ps1Address block) { return pair_or_scene_26(block); }

i32 St06_spawn_area_list_03_and_start_slot_actors(Ps1Address block) {
  return once(block, [] {
    St06_spawn_list_into_slots(3);
    release_slot(alternative_under(kPointP0) ? 3 : 2);
    if (!alternative_under(kPointP1)) release_slot(5);
  });
}

i32 St06_spawn_area_list_04_and_start_slot_actors(Ps1Address block) { return spawn_upper_list(block, 4); }
i32 St06_spawn_area_list_05_and_start_slot_actors(Ps1Address block) { return spawn_upper_list(block, 5); }
i32 St06_spawn_area_list_06_and_start_slot_actors(Ps1Address block) { return spawn_upper_list(block, 6); }
i32 St06_spawn_area_list_07_and_start_slot_actors(Ps1Address block) { return spawn_upper_list(block, 7); }

i32 St06_flag_1FF_set_with_flags_7E1_7E5(Ps1Address block) {
  if (step_of(block) == 0) {
    // Locks 1, 3, 4 and 5 on, their state flags untouched.
    if (flag(566))
      for (u32 n : {2017u, 2019u, 2020u, 2021u}) set_flag(n);
    if ((flag(581) || flag(579) || flag(580)) && stg::sub_area() <= 10) Scene_start_transition(89);
  }
  set_flag(kFlagAreaSetUp);
  return 0;
}

i32 St06_flag_1FF_set_with_scene_2_spawn(Ps1Address) {
  if (stg::sub_area() > 1) St06_spawn_actor_from_source(kSingleSource);
  set_flag(kFlagAreaSetUp);
  return 0;
}

}  // namespace st06

PC_R4_OVL(st06, St06_setup_area_locks, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_list_into_slots, PLACEHOLDER)
PC_R4_OVL(st06, St06_set_spawned_actors_state_2, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_actor_from_source, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_actor_pair_from_sources, PLACEHOLDER)
PC_R4_OVL(st06, St06_release_record_pair, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_step_opening_scene_trigger, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_pair_or_start_scene_B_once, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_step_raid_scenes, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_12_once_by_flag_630, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_area_list_02_and_start_slot_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_1A_or_spawn_pair_once_a, PLACEHOLDER)
PC_R4_OVL(st06, St06_start_scene_1A_or_spawn_pair_once_b, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_area_list_03_and_start_slot_actors, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_area_list_04_and_start_slot_actors, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_area_list_05_and_start_slot_actors, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_area_list_06_and_start_slot_actors, PLACEHOLDER)
PC_R4_OVL(st06, St06_spawn_area_list_07_and_start_slot_actors, PLACEHOLDER)
PC_R4_OVL(st06, St06_flag_1FF_set_with_flags_7E1_7E5, PLACEHOLDER)
PC_R4_OVL(st06, St06_flag_1FF_set_with_scene_2_spawn, PLACEHOLDER)

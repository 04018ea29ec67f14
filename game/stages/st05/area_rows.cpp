// Stage overlay 0x05: downtown's area layer: the lock rows of every area
// entry, the opening and row routines of the area handler, their spawn lists,
// one-off records and scene starts chosen by story flags.
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

// The stage's AreaLockRows: the lock numbers and the state rows.
constexpr Ps1Address kLockNumbers = 0x801309B4;
// Rows are 8 bytes, so twelve fit before kLockFlag2: sub-areas 0 to 11 have one, and sub-area 10
// reads 0x80130A0C.
constexpr Ps1Address kLockSubArea = 0x801309BC;  // + 8 x sub-area
constexpr Ps1Address kLockFlag2 = 0x80130A1C, kLockFlag1 = 0x80130A24;
constexpr Ps1Address kLockAttack = 0x80130A2C, kLockAttackEnd = 0x80130A34;
constexpr Ps1Address kWindowNodePoint = 0x801002E0, kAttackNodePoint = 0x80130A3C, kReleasePoint = 0x80130984;
constexpr Ps1Address kOneOffA = 0x8013098C, kOneOffB = 0x801309A0;
constexpr Ps1Address kRaidLead = 0x8013776C, kRaidChoiceA = 0x80137780, kRaidChoiceB = 0x801377D0;
constexpr Ps1Address kGuardLead = 0x8013232C, kGuardPartner = 0x80132340;
constexpr u32 kFlagAreaSetUp = 511;

u8 step_of(Ps1Address block) { return ps1_r8(block + kAreaStep); }
void set_step(Ps1Address block, u8 s) { ps1_w8(block + kAreaStep, s); }

// Rewinds the step to 0, so a later call starts from the first tests again. The 0 it returns is
// what sets a finished run apart from the 1 that Stg_step_downtown_title_scenarios gives while a
// scenario holds.
i32 finish(Ps1Address block) {
  set_step(block, 0);
  set_flag(kFlagAreaSetUp);
  return 0;
}

// The class-0xE0 kind-0x32 record that stands for a list once flag 512 is set.
bool take_kind_32_prop() {
  // When no record is to be had the result is false. The callers here ignore it and carry on, so
  // the area is then simply left without the prop.
  const Ps1Address rec = Pool_take_classE0_object();
  if (rec == 0) return false;
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.flags = 1;
  h.kind = 0x32;
  return true;
}

void release_slot(u32 n) { Stg_run_queued_obj_slot_a(static_cast<i32>(n)); }

// What a spawn routine does after its list.
enum class After : u8 { kNone, kReleaseIfRaid, kCloseStreet };

// One row describes one entry routine. {9, -1, 7, kNone} reads: spawn list 9, no second list,
// release slot 7 under the tile test, nothing afterwards. Slot 0 is a real slot, which is why -1
// stands for none.
struct SpawnRow {
  i8 list, second;  // second -1: one list
  i8 release;       // the flag-512 form's release slot; -1: the plain form
  After after;
};

// Does its work once per entry: step 0 runs the row and leaves 255, and later calls return at
// once. For {9, -1, 7} with flag 512 set, only the prop is taken. With it clear, list 9 is
// spawned, and slot 7 is released if the tile attribute at kReleasePoint is 256.
i32 spawn_step(Ps1Address block, const SpawnRow& r) {
  if (step_of(block) != 0) return 0;
  // The flag-512 form stands its prop for the list and releases no slot.
  const bool prop = r.release >= 0 && Sce_flag_test(512);
  if (prop) {
    take_kind_32_prop();
  } else {
    Stg_spawn_list_by_index(r.list);
    if (r.second >= 0) Stg_spawn_list_by_index(r.second);
    if (r.release >= 0 && Map_cell_tile_attr(kReleasePoint) == 256) release_slot(static_cast<u32>(r.release));
  }
  switch (r.after) {
    case After::kNone: break;
    case After::kReleaseIfRaid:
      // The prop test matters because the flag-512 form spawned no list, so slots 5 and 6 are left
      // alone too. Flags 521 and 529 are the same pair that chooses the one-off records in
      // Stg_step_downtown_title_scenarios.
      if (!prop && Sce_flag_test(521) && !Sce_flag_test(529)) {
        release_slot(5);
        release_slot(6);
      }
      break;
    case After::kCloseStreet:
      // Flag 564 picks between two slot pairs, 5 and 7 or 4 and 6; flag 111 is set either way. The
      // prop is not tested here because the one row using this case has release -1, which rules
      // the prop out.
      if (Sce_flag_test(564)) {
        release_slot(5);
        release_slot(7);
      } else {
        release_slot(4);
        release_slot(6);
      }
      set_flag(111);
      break;
  }
  // Written even when a record could not be taken, so a failed spawn is not tried again during
  // this entry.
  set_step(block, 255);
  return 0;
}

void lock_rows(Ps1Address states) { Scene_apply_area_lock_rows(kLockNumbers, states); }

}  // namespace

// Applies the sub-area's own row first, then for sub-area 0 at most one story row after it.
// Finally it rewinds the area step, so a handler working on that block begins at step 0.
void St05_apply_chapter_lock_rows() {
  const i32 sub = stg::sub_area();
  lock_rows(kLockSubArea + 8 * static_cast<u32>(sub));
  if (sub == 0) {
    // Flag 1 must be tested before flag 2. St05_step_marisk_doblin_area sets flag 1 while flag 2
    // is already set, so the other order would keep choosing the earlier row.
    if (Sce_flag_test(1))
      lock_rows(kLockFlag1);
    else if (Sce_flag_test(2))
      lock_rows(kLockFlag2);
  }
  if ((sub == 9 || sub == 10) && stg::area() == 0)
    Stage_idx_swap_node(Map_cell_tile(kWindowNodePoint), 0x80100000);
  // A word write: it clears the step byte and the three bytes after it.
  ps1_w32(kAreaWorkAddr + kAreaStep, 0);
}

i32 Stg_run_queued_obj_slot_b(i32 n) { return stg::Stg_run_queued_obj_slot(n, kSpawned); }
// Both names have a row of their own in the table below, so both must exist. This one only
// forwards, which keeps the kSpawned binding in one place.
i32 Stg_run_queued_obj_slot_a(i32 n) { return Stg_run_queued_obj_slot_b(n); }

// `Marisk`'s talk point and the companion `Doblin` beside it.
void St05_spawn_marisk_talk_point_and_doblin() {
  struct Row {
    Ps1Address (*take)();
    u8 kind, slot;
    i32 x;
  };
  // Each row brings its own pool routine, since the two records come from different pools. If one
  // pool gives nothing, the loop still goes on to the other record. They stand on the same y and
  // z, 192 units apart in x.
  for (const Row& r : {Row{&Pool_take_class40_actor, 9, 5, 1836}, Row{&Pool_take_class20_actor, 0x2A, 0, 2028}}) {
    const Ps1Address rec = r.take();
    if (rec == 0) continue;
    auto& h = ps1_rec<ObjectHeader>(rec);
    h.flags = 1;
    h.kind = r.kind;
    h.subtype = 0;
    h.slot = r.slot;
    place_record(rec, r.x, -1, 5215);
    ps1_w32(rec + 0x0C, 0);
  }
}

void St05_spawn_uptown_kind_32_pair() {
  for (u8 param = 0; param < 2; ++param) {
    // A failed take skips just that record. The byte at 0x0C, 0 or 1, is the one value written
    // here that tells the two apart.
    const Ps1Address rec = Pool_take_class20_actor();
    if (rec == 0) continue;
    auto& h = ps1_rec<ObjectHeader>(rec);
    h.flags = 1;
    ps1_w16(rec + 2, 0x32);  // kind 0x32, subtype 0
    h.slot = 0;
    ps1_w8(rec + 0x0C, param);
  }
}

// The result reports flag 512, not the prop: it is 1 even when no record could be taken.
i32 St05_test_flag_200_and_arm_object() {
  if (!Sce_flag_test(512)) return 0;
  take_kind_32_prop();
  return 1;
}

// Returns 1 while a scenario holds the area and 0 once finish has run. Step 0 tries the scenarios
// in order and the first match wins, with flag 512 ruling them all out. Step 10 waits on the guard
// scene, 254 holds, and 255 or an unknown step finishes.
i32 Stg_step_downtown_title_scenarios(Ps1Address block) {
  switch (step_of(block)) {
    case 0:
      if (Sce_flag_test(512)) return finish(block);
      if (Sce_flag_test(516) && !Sce_flag_test(518)) {
        // The counter is read once and two separate bit pairs choose from tables of four 20-byte
        // records. With 0x25, bits 0-1 give 1 and pick 0x80137794; bits 4-5 give 2 and pick
        // 0x801377F8.
        const u16 fc = frame_counter();
        Scene_spawn_preserving_slot(kRaidLead);
        Scene_spawn_preserving_slot(kRaidChoiceA + 20 * (fc & 3u));
        Scene_spawn_preserving_slot(kRaidChoiceB + 20 * ((fc >> 4) & 3u));
        Stg_spawn_list_by_index(22);
        set_flag(2016);
        // Nothing in this handler leaves step 254, so it goes on returning 1 until the step is
        // rewritten from outside.
        set_step(block, 254);
        return 1;
      }
      if (Sce_flag_test(530) && !Sce_flag_test(531)) {
        // The link goes one way: the lead's word at 0xB8 holds the partner's address, or 0 if the
        // second spawn gave no record.
        const Ps1Address lead = Scene_spawn_record(kGuardLead);
        const Ps1Address partner = Scene_spawn_record(kGuardPartner);
        // MENDED: a full pool gives no lead record; the console wrote the
        // partner's address into low memory.
        if (lead != 0) ps1_w32(lead + 0xB8, partner);
        Stg_spawn_list_by_index(23);
        // Flags 565 and 2016 stay set while step 10 waits; its answer branch clears both.
        set_flag(565);
        set_flag(2016);
        set_step(block, 10);
        return 1;
      }
      if (Sce_flag_test(521) && !Sce_flag_test(529)) {
        // This branch does not hold the area. As finish leaves the step at 0, another call with
        // the same flags would spawn these records again.
        Scene_spawn_record(kOneOffA);
        if (Sce_flag_test(525)) Scene_spawn_record(kOneOffB);
        return finish(block);
      }
      // Flag 582 keeps this branch alive: while it is set, each call that gets this far starts
      // transition 88 again. St05_init_scene_cue_script clears it, after which the tests fall
      // through to finish.
      if (Sce_flag_test(582) && !Sce_flag_test(512) && stg::sub_area() <= 10) {
        // The step stays 0: the same tests run again once the scene is over.
        Scene_start_transition(88);
        return 1;
      }
      return finish(block);
    case 10:
      if (Sce_flag_test(1657)) {
        // Read once, so the open test and the answer test see the same status word. An open window
        // 0 means wait. A nonzero answer drops flag 1657 and goes on waiting; a zero answer runs
        // the closing steps below.
        const u32 text = ps1_r32(kTextStatusWord);
        if (text & TextStatus::open_bit(0)) return 1;
        if ((text & TextStatus::kAnswer) != 0) {
          Sce_flag_clear(1657);
          return 1;
        }
        Sce_flag_clear(2016);
        Sce_flag_clear(565);
        set_flag(586);
        // Flag 531 closes the test on 530 in step 0, so this scenario is not set up again on a
        // later entry.
        set_flag(531);
        set_flag(532);
        Sce_flag_select_in_group(740);
        Scene_add_fade_step(6);
        ps1_w8(kGameStateBlockAddr + 0x78, 1);
        set_step(block, 254);
      } else if (Sce_flag_test(531)) {
        // Reached with flag 1657 clear and 531 already set. The answer branch sets 531 too but
        // moves to 254 in the same call, so it does not lead here.
        Scene_start_transition(82);
        set_step(block, 254);
      }
      return 1;
    case 254: return 1;
    case 255: return finish(block);
    default: return finish(block);
  }
}

i32 St05_reset_title_scenario_set_flag_1FF(Ps1Address block) { return finish(block); }

// Step 0 takes the first flag that matches, in the order 512, 520, 2, 5, and otherwise starts
// scene 12. All of these end at 255 except flag 2 without flag 1, which places the talk point and
// waits in step 1.
i32 St05_step_marisk_doblin_area(Ps1Address block) {
  switch (step_of(block)) {
    case 0:
      if (Sce_flag_test(512)) {
        take_kind_32_prop();
      } else if (Sce_flag_test(520)) {
        Scene_start_transition(80);
      } else if (Sce_flag_test(2)) {
        Stg_spawn_list_by_index(2);
        if (!Sce_flag_test(1)) {
          St05_spawn_marisk_talk_point_and_doblin();
          set_step(block, 1);
          // Returning here keeps the 255 below from overwriting step 1. Slots 1 and 2 also stay
          // unreleased until that step ends.
          return 0;
        }
        release_slot(1);
        release_slot(2);
      } else if (Sce_flag_test(5)) {
        Stg_spawn_list_by_index(1);
      } else {
        Scene_start_transition(12);
        scene_param(0);
      }
      set_step(block, 255);
      return 0;
    case 1:
      // Either flag is enough to go on.
      if (!Sce_flag_test(1601) && !Sce_flag_test(1602)) return 0;
      Scene_start_transition(5);
      set_flag(1);
      // Applied by hand because flag 1 has only just been set, and St05_apply_chapter_lock_rows
      // would not choose this row until its next run.
      lock_rows(kLockFlag1);
      set_step(block, 255);
      release_slot(1);
      release_slot(2);
      return 0;
    default: return 0;
  }
}

// A chain of scenes, each step waiting for one flag. Step 0 also works out where to resume: flag
// 89 goes to the aftermath in step 5, flag 9 to step 3, and neither starts from the beginning. A
// step chosen this way does its work on the next call.
i32 Stg_step_uptown_attack(Ps1Address block) {
  switch (step_of(block)) {
    case 0:
      // Swapped on every frame spent here, also when this call moves on.
      Stage_idx_swap_node(Map_cell_tile(kAttackNodePoint), 0xB0E00);
      if (Sce_flag_test(89)) {
        set_step(block, 5);
      } else if (Sce_flag_test(9)) {
        set_step(block, 3);
      } else {
        Scene_start_transition(14);
        lock_rows(kLockAttack);
        scene_param(1);
        St05_spawn_uptown_kind_32_pair();
        set_step(block, 1);
      }
      return 0;
    case 1:
      if (!Sce_flag_test(1553)) return 0;
      // Scene 14 is started a second time; the parameter, 1 before and 2 now, is what differs.
      Scene_start_transition(14);
      set_step(block, 2);
      scene_param(2);
      return 0;
    case 2:
      if (!Sce_flag_test(1568)) return 0;
      set_flag(1569);
      Scene_start_transition(6);
      set_step(block, 3);
      return 0;
    case 3:
      // Needed for an entry that came through flag 9, which skipped the lock row applied in step
      // 0. Coming from step 2 it applies the same row again.
      lock_rows(kLockAttack);
      set_step(block, 4);
      return 0;
    case 4:
      if (!Sce_flag_test(1632)) return 0;
      // Setting flag 89 makes a later entry go straight to step 5.
      set_flag(89);
      Scene_start_transition(7);
      set_step(block, 5);
      return 0;
    case 5:
      Stg_spawn_list_by_index(6);
      lock_rows(kLockAttackEnd);
      set_step(block, 255);
      return 0;
    default: return 0;
  }
}

// Leaves the step byte as it is, unlike the spawn routines, which end on 255.
i32 St05_idle_area_entry_0868_4(Ps1Address) { return 0; }

// The routine names give list numbers in hexadecimal while the rows use decimal: lists_07_18
// spawns 7 and 24, and list_1A spawns 26.
i32 St05_spawn_area_list_07(Ps1Address block) { return spawn_step(block, {7, -1, -1, After::kNone}); }
i32 St05_spawn_area_list_08_once(Ps1Address block) { return spawn_step(block, {8, -1, 3, After::kNone}); }
i32 St05_spawn_area_lists_07_18(Ps1Address block) { return spawn_step(block, {7, 24, -1, After::kNone}); }
i32 St05_spawn_area_list_09_once(Ps1Address block) { return spawn_step(block, {9, -1, 7, After::kNone}); }
// Same row as the routine above, kept separate because each name is bound to its own overlay
// address; the other _b routines are twins in the same way.
i32 St05_spawn_area_list_09_once_b(Ps1Address block) { return spawn_step(block, {9, -1, 7, After::kNone}); }
i32 St05_spawn_area_list_0A_once(Ps1Address block) { return spawn_step(block, {10, -1, 8, After::kNone}); }
i32 St05_spawn_area_list_0A_once_b(Ps1Address block) { return spawn_step(block, {10, -1, 8, After::kNone}); }
i32 St05_spawn_area_list_0D_once(Ps1Address block) { return spawn_step(block, {13, -1, 0, After::kNone}); }
i32 St05_spawn_area_list_0D_once_b(Ps1Address block) { return spawn_step(block, {13, -1, 0, After::kNone}); }
i32 St05_spawn_area_lists_0C_19(Ps1Address block) { return spawn_step(block, {12, 25, -1, After::kNone}); }
i32 St05_spawn_area_lists_0E_19(Ps1Address block) { return spawn_step(block, {14, 25, -1, After::kNone}); }
i32 St05_spawn_actor_list_0B_0854_2(Ps1Address block) { return spawn_step(block, {11, -1, -1, After::kNone}); }
i32 St05_spawn_actor_list_0B_0868_2(Ps1Address block) { return spawn_step(block, {11, -1, -1, After::kNone}); }
i32 St05_spawn_actor_list_0C_087C_2(Ps1Address block) { return spawn_step(block, {12, -1, -1, After::kNone}); }
i32 St05_spawn_actor_list_0E_08B8_2(Ps1Address block) { return spawn_step(block, {14, -1, -1, After::kNone}); }
// With flag 512 set this takes the prop and releases nothing. Otherwise it spawns list 15,
// releases slot 0 if the tile test passes, and then slots 5 and 6 if flag 521 is set and 529 is
// clear.
i32 St05_spawn_actor_list_0F_08CC_0(Ps1Address block) { return spawn_step(block, {15, -1, 0, After::kReleaseIfRaid}); }
i32 St05_spawn_actor_list_10_08CC_2(Ps1Address block) { return spawn_step(block, {16, -1, -1, After::kNone}); }
i32 St05_spawn_actor_list_1A_08CC_4(Ps1Address block) { return spawn_step(block, {26, -1, -1, After::kNone}); }
i32 St05_spawn_actor_list_11_08E0_0(Ps1Address block) { return spawn_step(block, {17, -1, 0, After::kReleaseIfRaid}); }
i32 St05_spawn_actor_list_12_08E0_2(Ps1Address block) { return spawn_step(block, {18, -1, -1, After::kNone}); }
i32 St05_spawn_actor_list_1A_08E0_4(Ps1Address block) { return spawn_step(block, {26, -1, -1, After::kNone}); }
i32 St05_spawn_actor_list_13_08F4_0(Ps1Address block) { return spawn_step(block, {19, -1, 0, After::kReleaseIfRaid}); }
i32 St05_spawn_actor_list_14_08F4_2(Ps1Address block) { return spawn_step(block, {20, -1, -1, After::kNone}); }
i32 St05_spawn_actor_list_1B_08F4_4(Ps1Address block) { return spawn_step(block, {27, -1, -1, After::kNone}); }
// With release -1 there is no flag-512 form, so list 21 is spawned whatever that flag says.
i32 St05_spawn_actor_list_15_0908_0(Ps1Address block) { return spawn_step(block, {21, -1, -1, After::kCloseStreet}); }

}  // namespace st05

PC_R4_OVL(st05, St05_spawn_marisk_talk_point_and_doblin, 0x801016F0)
PC_R4_OVL(st05, Stg_run_queued_obj_slot_a, 0x80105E2C)
PC_R4_OVL(st05, Stg_run_queued_obj_slot_b, 0x80105F2C)
PC_R4_OVL(st05, St05_apply_chapter_lock_rows, 0x80106B28)
PC_R4_OVL(st05, St05_step_marisk_doblin_area, 0x80106CCC)
PC_R4_OVL(st05, Stg_step_uptown_attack, 0x80106E38)
PC_R4_OVL(st05, St05_spawn_area_list_07, 0x80107010)
PC_R4_OVL(st05, St05_spawn_area_list_08_once, 0x80107054)
PC_R4_OVL(st05, St05_spawn_area_lists_07_18, 0x801070D0)
PC_R4_OVL(st05, St05_spawn_area_list_09_once, 0x8010711C)
PC_R4_OVL(st05, St05_spawn_actor_list_0B_0854_2, 0x80107198)
PC_R4_OVL(st05, St05_spawn_area_list_09_once_b, 0x801071DC)
PC_R4_OVL(st05, St05_spawn_actor_list_0B_0868_2, 0x80107258)
PC_R4_OVL(st05, St05_idle_area_entry_0868_4, 0x8010729C)
PC_R4_OVL(st05, St05_spawn_area_list_0A_once, 0x801072A4)
PC_R4_OVL(st05, St05_spawn_actor_list_0C_087C_2, 0x80107320)
PC_R4_OVL(st05, St05_spawn_area_list_0A_once_b, 0x80107364)
PC_R4_OVL(st05, St05_spawn_area_lists_0C_19, 0x801073E0)
PC_R4_OVL(st05, St05_spawn_area_list_0D_once, 0x8010742C)
PC_R4_OVL(st05, St05_spawn_area_lists_0E_19, 0x801074A8)
PC_R4_OVL(st05, St05_spawn_area_list_0D_once_b, 0x801074F4)
PC_R4_OVL(st05, St05_spawn_actor_list_0E_08B8_2, 0x80107570)
PC_R4_OVL(st05, St05_spawn_actor_list_0F_08CC_0, 0x801075B4)
PC_R4_OVL(st05, St05_spawn_actor_list_10_08CC_2, 0x80107660)
PC_R4_OVL(st05, St05_spawn_actor_list_1A_08CC_4, 0x801076A4)
PC_R4_OVL(st05, St05_spawn_actor_list_11_08E0_0, 0x801076E8)
PC_R4_OVL(st05, St05_spawn_actor_list_12_08E0_2, 0x80107794)
PC_R4_OVL(st05, St05_spawn_actor_list_1A_08E0_4, 0x801077D8)
PC_R4_OVL(st05, St05_spawn_actor_list_13_08F4_0, 0x8010781C)
PC_R4_OVL(st05, St05_spawn_actor_list_14_08F4_2, 0x801078C8)
PC_R4_OVL(st05, St05_spawn_actor_list_1B_08F4_4, 0x8010790C)
PC_R4_OVL(st05, St05_spawn_actor_list_15_0908_0, 0x80107950)
PC_R4_OVL(st05, Stg_step_downtown_title_scenarios, 0x801079D0)
PC_R4_OVL(st05, St05_reset_title_scenario_set_flag_1FF, 0x80107CC8)
PC_R4_OVL(st05, St05_spawn_uptown_kind_32_pair, 0x80107CEC)
PC_R4_OVL(st05, St05_test_flag_200_and_arm_object, 0x80107D68)

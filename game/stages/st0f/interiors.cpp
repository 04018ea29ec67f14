// Stage overlay 0x0F, the town interiors: the rooms' area handlers (with the
// entry transition of the city-hall rooms) and the city-hall talkers'
// message choices, which read the story flags and the node choices made in
// stages 5 and 6 and move the story on as they pick.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0f/st0f.h"

namespace st0f {
namespace {

constexpr Ps1Address kChoiceSpawn = 0x80106104;
constexpr Ps1Address kEntrySpawn = 0x80106144;
constexpr Ps1Address kEntryExtraSpawn = 0x80106118;
constexpr Ps1Address kGameChoiceByte = kGameStateBlockAddr + 0x78;
constexpr i32 kUnlockingChoice = 3;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
void set_flag(u32 n) { func_8001DA8C(n); }
// The step byte at +4 drives the rows below: 0 is not started, 1 is an entry transition under way,
// and 255 or 225 is done. It is stored as one byte, which both end values fit.
u8 step_of(Ps1Address w) { return ps1_r8(w + 4); }
void set_step(Ps1Address w, i32 s) { ps1_w8(w + 4, c_u8(s)); }

// A choice of -1 (the stage keeps none) is never the unlocking one.
bool city_hall_choice() { return Stage_choice_get_for_stage(6, 288) == kUnlockingChoice; }
bool downtown_choice() { return Stage_choice_get_for_stage(5, 38) == kUnlockingChoice; }

// An early row spawns also after the entry transition (step 1).
i32 early(Ps1Address w, Ps1Address list, i32 done) {
  // Steps 0 and 1 both pass, and either end value is above 1, so the list spawns once: step 1
  // spawns and becomes 225, and the next call leaves at this test.
  if (step_of(w) > 1) return 0;
  Scene_spawn_list(list);
  set_step(w, done);
  return 0;
}
i32 plain(Ps1Address w, Ps1Address list) {
  // Stricter than early: a row of this kind does nothing at step 1, so it does not spawn once the
  // entry transition has begun.
  if (step_of(w) != 0) return 0;
  Scene_spawn_list(list);
  set_step(w, 255);
  return 0;
}

}  // namespace

i32 St0f_flag_1FF_set_with_flags_27_207_spawn(Ps1Address w) {
  // 39 is 0x27 and 519 is 0x207, the numbers in the name. The step byte is read but not advanced
  // here, and the area flag is set whether or not anything spawned.
  if (step_of(w) == 0 && flag(39) && flag(519) && !flag(1349)) Scene_spawn_preserving_slot(kChoiceSpawn);
  set_flag(kFlagAreaSetUp);
  return 0;
}

// Returns 1 while the transition runs and 0 once it is over or not wanted. From step 0 in sub-area
// 2 or above it spawns, moves to step 1 and returns 1 until another routine changes the step, say
// to 255; the next call then puts the step back to 0 and sets the area flag.
i32 Stg_step_city_hall_entry_transition(Ps1Address w) {
  if (step_of(w) == 1) return 1;
  if (step_of(w) != 0 || stg::sub_area() < 2) {
    set_step(w, 0);
    set_flag(kFlagAreaSetUp);
    return 0;
  }
  const Ps1Address r = Scene_spawn_record(kEntrySpawn);
  // The step moves on even when no record was free, so a failed spawn is not tried again on the
  // next call.
  set_step(w, 1);
  // Flag 532 is set at the end of Stg_step_city_hall_message_21, so this branch stops applying
  // once that scene has played. The hold bit set here is the one give_player_back clears in
  // interior_talkers.cpp.
  if (flag(530) && !flag(532)) {
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).control_flags |= 0x40;
    // MENDED: a full pool gives no record to mark; the console wrote the
    // subtype into the first bytes of RAM.
    if (r != 0) ps1_w8(r + kRecSubtype, 2);
  } else if (flag(521) && !flag(529) && flag(1349)) {
    // Reached between two answers of the city-hall chooser: message 6 sets 521, and message 9 sets
    // 529 and clears 1349.
    Scene_spawn_record(kEntryExtraSpawn);
  }
  return 1;
}

i32 St0f_step_finish_scene_phase(Ps1Address w) {
  // Steps 0 and 1 become 255; a step that is already an end value, such as 225, is kept.
  if (step_of(w) <= 1) set_step(w, 255);
  return 0;
}

i32 Stg_select_city_hall_turn_dialogue() {
  // The latest story point is tested first. Flag 521 stays set after 529 is set and 1349 cleared,
  // so without this test the talker would fall through to message 7 and set 522 again.
  if (flag(529)) return 10;
  if (flag(1349)) return 8;
  if (!flag(521)) return 5;
  set_flag(522);
  return 7;
}

// Returns a message number and moves the story flags as it picks, so it must be called once per
// talk and not polled. Over successive talks the answers run 34, then 1, 2, 3 or 4, 6 and 9 as the
// flags allow, with 35 and 36 where nothing new is due.
i32 Stg_select_city_hall_dialogue() {
  if (!flag(546)) {
    set_flag(546);
    return 34;
  }
  // This gate stands before all the later answers: unless flag 30 is set and the stage 6 choice is
  // 3, the reply stays 35 whatever else has been reached.
  if (!flag(30) || !city_hall_choice()) return 35;
  if (!flag(519)) {
    if (flag(518)) {
      // Flag 518 ends the wait of messages 1 and 2. Message 3 is given if 517 is clear, and also
      // sets 587; otherwise it is 4. Both paths set 519, so this block is passed over from then
      // on.
      i32 result = 4;
      if (!flag(517)) {
        set_flag(587);
        result = 3;
      }
      set_flag(519);
      set_flag(547);
      return result;
    }
    // Message 1 is given once; setting 516 turns later talks into message 2 until 518 is set.
    if (flag(516)) return 2;
    set_flag(516);
    set_flag(566);
    ps1_w8(kGameChoiceByte, 0);
    return 1;
  }
  // Flag 547 was set along with 519 above, so a second talk in the same visit gives 36.
  // St0f_init_talk_npc clears it when the talker is set up again.
  if (flag(547)) return 36;
  if (!flag(39) || !downtown_choice()) return 35;
  if (flag(529)) return 35;
  if (!flag(1349)) {
    // Message 6 repeats until 1349 is set. Flag 521 moves the turning talker on from message 5.
    set_flag(521);
    return 6;
  }
  // Closes this part of the story. With 529 set, later talks give 36 while 547 holds and 35 after
  // it is cleared, and the turning talker gives 10.
  for (const u32 n : {522u, 523u, 524u, 525u, 526u, 1349u}) Sce_flag_clear(n);
  Sce_flag_select_in_group(743);
  Scene_add_fade_step(9);
  for (const u32 n : {529u, 547u, 1384u}) set_flag(n);
  return 9;
}

// 288 is 0x120, the number in the name. This is the same condition the chooser uses to go beyond
// message 35.
i32 St0f_test_city_hall_choice_120() { return flag(30) && city_hall_choice() ? 1 : 0; }
// 38 is 0x26. Flag 39 is tested first, so the choice is not looked up while it is clear.
i32 St0f_test_downtown_choice_26() { return flag(39) && downtown_choice() ? 1 : 0; }

// These six rows do no work and leave the step byte alone, so a later row still finds it as it
// was.
i32 St0f_idle_area_entry_4D24_1(Ps1Address) { return 0; }
i32 St0f_idle_area_entry_4D34_1(Ps1Address) { return 0; }
i32 St0f_idle_area_entry_4D44_1(Ps1Address) { return 0; }
i32 St0f_idle_area_entry_4D54_1(Ps1Address) { return 0; }
i32 St0f_idle_area_entry_4D64_1(Ps1Address) { return 0; }
i32 St0f_idle_area_entry_4D74_1(Ps1Address) { return 0; }

// The rooms' rows: their list, and 255 or 225 once spawned.
i32 St0f_spawn_list_set_FF_4D24_2(Ps1Address w) { return plain(w, 0x80105848); }
i32 St0f_spawn_list_set_FF_4D34_2(Ps1Address w) { return plain(w, 0x80105850); }
i32 St0f_spawn_list_set_FF_4D44_2(Ps1Address w) { return plain(w, 0x80105858); }
// Shares its list with the row above; a change to that list changes both rooms. Several pairs
// below share lists in the same way.
i32 St0f_spawn_list_set_FF_4D54_2(Ps1Address w) { return plain(w, 0x80105858); }
i32 St0f_spawn_list_early_set_FF_4D24_0(Ps1Address w) { return early(w, 0x80105860, 255); }
i32 St0f_spawn_list_early_set_FF_4D24_3(Ps1Address w) { return early(w, 0x80105868, 255); }
i32 St0f_spawn_list_early_set_FF_4D44_3(Ps1Address w) { return early(w, 0x80105870, 255); }
i32 St0f_spawn_list_early_set_FF_4D54_3(Ps1Address w) { return early(w, 0x80105870, 255); }
i32 St0f_spawn_list_early_set_FF_4D64_3(Ps1Address w) { return early(w, 0x80105878, 255); }
i32 St0f_spawn_list_early_set_FF_4D74_3(Ps1Address w) { return early(w, 0x80105878, 255); }
i32 St0f_spawn_list_early_set_FF_4D84_3(Ps1Address w) { return early(w, 0x80105880, 255); }
i32 St0f_spawn_list_early_set_FF_4D94_3(Ps1Address w) { return early(w, 0x80105880, 255); }
// E1 in the name is 225, the end value stored. Both end values stop a second spawn here; keep the
// two apart, since the step byte is the one trace of which kind of row ran.
i32 St0f_spawn_list_early_set_E1_4D34_0(Ps1Address w) { return early(w, 0x80105888, 225); }
i32 St0f_spawn_list_set_FF_4D64_2(Ps1Address w) { return plain(w, 0x80105890); }
i32 St0f_spawn_list_set_FF_4D74_2(Ps1Address w) { return plain(w, 0x80105890); }
i32 St0f_spawn_list_set_FF_4D84_2(Ps1Address w) { return plain(w, 0x80105898); }
i32 St0f_spawn_list_set_FF_4D94_2(Ps1Address w) { return plain(w, 0x80105898); }
i32 St0f_spawn_list_early_set_E1_4D44_0(Ps1Address w) { return early(w, 0x801058A0, 225); }
i32 St0f_spawn_list_early_set_E1_4D54_0(Ps1Address w) { return early(w, 0x801058A0, 225); }
i32 St0f_spawn_list_early_set_E1_4D64_0(Ps1Address w) { return early(w, 0x801058A0, 225); }
i32 St0f_spawn_list_early_set_E1_4D74_0(Ps1Address w) { return early(w, 0x801058A0, 225); }
i32 St0f_spawn_list_early_set_E1_4D84_0(Ps1Address w) { return early(w, 0x801058A8, 225); }
i32 St0f_spawn_list_early_set_E1_4D94_0(Ps1Address w) { return early(w, 0x801058A8, 225); }
i32 St0f_spawn_list_early_set_E1_4DA4_0(Ps1Address w) { return early(w, 0x801058B0, 225); }
i32 St0f_spawn_list_early_set_E1_4DB4_0(Ps1Address w) { return early(w, 0x801058B8, 225); }
i32 St0f_spawn_list_early_set_E1_4DC4_0(Ps1Address w) { return early(w, 0x801058C0, 225); }
i32 St0f_spawn_list_set_FF_4DA4_2(Ps1Address w) { return plain(w, 0x801058C8); }
i32 St0f_spawn_list_set_FF_4DB4_2(Ps1Address w) { return plain(w, 0x801058D0); }
i32 St0f_spawn_list_set_FF_4DC4_2(Ps1Address w) { return plain(w, 0x801058D8); }
i32 St0f_spawn_list_early_set_FF_4DA4_3(Ps1Address w) { return early(w, 0x801058E0, 255); }
i32 St0f_spawn_list_early_set_FF_4DB4_3(Ps1Address w) { return early(w, 0x801058E8, 255); }
i32 St0f_spawn_list_early_set_FF_4DC4_3(Ps1Address w) { return early(w, 0x801058F0, 255); }

}  // namespace st0f

PC_R4_OVL(st0f, St0f_flag_1FF_set_with_flags_27_207_spawn, PLACEHOLDER)
PC_R4_OVL(st0f, Stg_step_city_hall_entry_transition, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_step_finish_scene_phase, PLACEHOLDER)
PC_R4_OVL(st0f, Stg_select_city_hall_turn_dialogue, PLACEHOLDER)
PC_R4_OVL(st0f, Stg_select_city_hall_dialogue, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_test_city_hall_choice_120, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_test_downtown_choice_26, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_idle_area_entry_4D24_1, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_idle_area_entry_4D34_1, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_idle_area_entry_4D44_1, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_idle_area_entry_4D54_1, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_idle_area_entry_4D64_1, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_idle_area_entry_4D74_1, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4D24_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4D34_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4D44_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4D54_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4D24_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4D24_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4D44_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4D54_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4D64_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4D74_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4D84_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4D94_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4D34_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4D64_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4D74_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4D84_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4D94_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4D44_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4D54_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4D64_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4D74_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4D84_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4D94_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4DA4_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4DB4_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_E1_4DC4_0, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4DA4_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4DB4_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_set_FF_4DC4_2, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4DA4_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4DB4_3, PLACEHOLDER)
PC_R4_OVL(st0f, St0f_spawn_list_early_set_FF_4DC4_3, PLACEHOLDER)

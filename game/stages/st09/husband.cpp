// Stage overlay 0x09: the junk-shop husband waiting in the ruin. He calls out
// to the player, answers while monsters remain in his area, and once examined
// with the area clear the area row starts scene 23: he says one more message,
// walks off and is gone (story flag 12), and the stage no longer loads him.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stages/st09/junk_shop.h"
#include "game/stages/st09/st09.h"

namespace st09 {
namespace {

using namespace stg::foe;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
bool window_busy() { return (ps1_r32(kTextStatusWord) & 0x80000000u) != 0; }

u16 hflags(Ps1Address r) { return uh(r, kHusbandFlags); }
i16 counter(Ps1Address r) { return h(r, kHusbandCounter); }
void set_counter(Ps1Address r, i32 v) { set_h(r, kHusbandCounter, v); }
u8 message_base(Ps1Address r) { return b(r, 0x0C); }
// Messages are numbered from the base byte in the record. Offset 0 is the call to the player, 4
// the answer while monsters remain, 5 the reply to a hit, and the scene's message uses 6.
void say(Ps1Address r, i32 offset) { func_80053A08(4, message_base(r) + offset); }

// Has to run before the state handler moves him. The copy puts last frame's height, from 0x16, at
// 0x2E, and the scene walk compares the two to tell whether he is falling.
void keep_previous(Ps1Address r) {
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 8);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 16);
  std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 8);
}

// The area box in 512-unit cells.
i32 box_x() { return c_s8(ps1_r8(kHusbandBox)); }
i32 box_z() { return c_s8(ps1_r8(kHusbandBox + 1)); }
u32 box_w() { return ps1_r8(kHusbandBox + 2); }
u32 box_d() { return ps1_r8(kHusbandBox + 3); }
// An arithmetic shift rounds down, so cells stay even across zero: 511 is cell 0, 512 is cell 1
// and -1 is cell -1.
i32 cell(i16 v) { return c_sra(v, 9); }

// QUIRK: the monsters' cell differences are compared as bytes, so a monster
// 256 cells away counts as standing in the box.
bool monster_in_box() {
  // Slot 0 is the top bit of the occupancy word, hence the mask shifting right with the index.
  const u32 live = ps1_r32(kPool20.occupancy);
  for (u32 i = 0; i < kPool20.slots; ++i) {
    const Ps1Address m = kPool20.first + kPool20.size * i;
    if ((live & (0x80000000u >> i)) == 0 || b(m, 2) == kNotAMonsterKind) continue;
    // One unsigned compare checks both edges. A cell just before the box gives -1, which becomes
    // 255, and no byte-sized width is greater than that.
    if (c_u8(c_sub(cell(h(m, 0x14)), box_x())) < box_w() && c_u8(c_sub(cell(h(m, 0x18)), box_z())) < box_d())
      return true;
  }
  return false;
}
// Unlike the monsters' test, the differences keep all 32 bits here, so a player 256 cells away is
// outside the box.
bool player_in_box() {
  return static_cast<u32>(c_sub(cell(h(kPlayerRecordAddr, 0x14)), box_x())) < box_w() &&
         static_cast<u32>(c_sub(cell(h(kPlayerRecordAddr, 0x18)), box_z())) < box_d();
}

// The player's scene pose at (22,626, -577, 7,563) with its rounding.
void place_player() {
  constexpr i32 kAt[3] = {22626, -577, 7563};
  // The coordinates go in as 16.16 fixed point, with the whole units in the upper half of each
  // word.
  for (u32 a = 0; a < 3; ++a) ps1_w32(kPlayerRecordAddr + 0x428 + 4 * a, static_cast<u32>(c_sll(kAt[a], 16)));
  func_80030150(kPlayerRecordAddr + 0x428, kPlayerRecordAddr + 0x438);
}
void pose_angles(i32 yaw) {
  ps1_w16(kPlayerRecordAddr + 0x440, 0);
  ps1_w16(kPlayerRecordAddr + 0x442, c_u16(yaw));
  ps1_w16(kPlayerRecordAddr + 0x444, 0);
}
void scene_action(i32 a) { ps1_w8(kPlayerRecordAddr + 0x448, c_u8(a)); }

// The husband kept in word 0 of the slot records; 0 when his take found the
// pool full.
Ps1Address husband() { return ps1_r32(kSlotRecords); }
// The zero check matters because the scene passes husband() straight in, and that is 0 when no
// record was taken.
void keep_running_and_drawn(Ps1Address hb) {
  if (hb == 0) return;
  or_b(hb, 0, 3);
  or_b(hb, 6, 3);
}

// The husband's spawn into his scene slot, kept in the slot records.
void load_husband() {
  const u32 n = ps1_r8(kHusbandSpawn);
  // The spawn comes first because it fills the slot read next. The record is then kept in word n,
  // while husband() reads word 0, so the scene finds him only if the spawn row names slot 0.
  Scene_spawn_record(kHusbandSpawn);  // a slot above 31 stops there
  // QUIRK: a full pool leaves the slot word at the record it named before.
  const Ps1Address rec = ps1_rec<SceneWork>(kSceneWorkAddr).slots[n];
  ps1_w32(kSlotRecords + 4 * n, rec);
  scene_note_spawn(kKeptListSpawnNotes, kSlotRecords, n, rec);
  if (rec != 0) clr_b(rec, 6, 0x20);
  // The bit is set even when the record is 0, so a set bit does not prove that the slot word holds
  // a record.
  ps1_w32(kSlotMask, ps1_r32(kSlotMask) | (0x80000000u >> n));
}

}  // namespace

// ---- stage entry and area row ----

void St09_entry_setup_set_flag_16() {
  func_8001DA8C(kFlagStageEntered);
  stg::clear_one_shot_word();
}
PC_R4_OVL(st09, St09_entry_setup_set_flag_16, 0x801005F4)

i32 St09_step_flag_transition(Ps1Address a) {
  // Tested ahead of the row's own state, so leaving wins over loading him or starting his scene.
  if (flag(kFlagLeaveScene)) {
    Scene_start_transition(0);
    return 0;
  }
  // Byte 4 of the row is its state: 0 loads him, 1 waits until he has been examined with the area
  // clear, and 255 is finished, which keeps scene 23 from starting twice.
  switch (ps1_r8(a + 4)) {
    case 0:
      if (flag(kFlagHusbandGone)) {
        ps1_w8(a + 4, 255);
        break;
      }
      // Cleared first because load_husband only adds its bit to the mask.
      ps1_w32(kSlotMask, 0);
      load_husband();
      ps1_w8(a + 4, 1);
      break;
    case 1:
      if (!flag(kFlagHusbandTalked)) break;
      Scene_start_transition(23);
      ps1_w8(kSceneWorkAddr + 4, 0);
      ps1_w8(a + 4, 255);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st09, St09_step_flag_transition, 0x80100670)

i32 St09_load_entry_actor_slots(i32 flag_byte) {
  ps1_w32(kSlotMask, 0);
  // Only the low byte counts, so 256 loads him just as 0 does. With any other byte the mask stays
  // empty.
  if (c_u8(flag_byte) == 0) load_husband();
  return 0;
}
PC_R4_OVL(st09, St09_load_entry_actor_slots, 0x80100B20)

// ---- the husband ----

i32 St09_init_group_actor(Ps1Address r) {
  or_b(r, 0, 2);
  func_8002F9C4(r, b(r, kRecSubtype) != 0 ? r + kRecSubtype : 0);
  or_uh(r, kHusbandFlags, kHusbandVolumeOn);
  for (u32 a = 0; a < 3; ++a) set_h(r, 0x158 + 2 * a, 512);
  set_h(r, 0x15E, 0x4210);
  for (u32 off : {0x6Eu, 0xB0u, 0xB2u}) set_h(r, off, 128);
  std::memset(ps1_to_host(r + kHusbandCounter), 0, 8);
  std::memset(ps1_to_host(r + kHusbandHit), 0, 8);
  set_h(r, kHusbandGoal, kHusbandGoalX);
  set_h(r, kHusbandGoal + 2, 0);
  set_h(r, kHusbandGoal + 4, kHusbandGoalZ);
  set_w(r, 0x78, kHusbandProbe);
  set_w(r, 0x10, kHusbandData);
  set_h(r, 0x44, 0);
  set_h(r, 0x4E, 0);
  set_b(r, kRecMode, 1);
  set_b(r, kRecState, 0);
  func_800322A8(r, 20, 0);
  // He gets his first update in the same call, so the fields above must be complete before this
  // point.
  return St09_three_mode_actor_run(r);
}
PC_R4_OVL(st09, St09_init_group_actor, 0x80107D28)

i32 St09_three_mode_actor_run(Ps1Address r) {
  // 0xAD keeps the animation number from before the state handler. If the handler changes 0xAC,
  // say from 20 to 21, the compare further down starts the new animation; otherwise the current
  // one goes on.
  set_b(r, 0xAD, b(r, 0xAC));
  keep_previous(r);
  set_h(r, 0x15E, 0x4210);
  set_h(r, kHusbandRand, psyq_rand());
  stg::call({kHusbandStates, 1}, state(r), r, "husband state table");
  // State handlers report that they are done through this bit, and only here does the state
  // advance: 0 to 1, 1 to 2, and after 2 he is released and the gone flag is set. Step and
  // sub-step return to 0 so that the next handler runs its set-up.
  if (hflags(r) & kHusbandEnded) {
    clr_uh(r, kHusbandFlags, kHusbandEnded);
    set_b(r, kRecStep, 0);
    set_b(r, kRecSubStep, 0);
    switch (state(r)) {
      case 0: set_b(r, kRecState, 1); break;
      case 1: set_b(r, kRecState, 2); break;
      case 2:
        func_80031824(r);
        func_8001DA8C(kFlagHusbandGone);
        break;
      default: break;
    }
  }
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), 0);
  else
    func_80032488(r);
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  if ((b(r, 0) & 1) == 0) return 0;
  func_80051B68(r, 3, -1, 0);
  if (hflags(r) & kHusbandVolumeOn) {
    set_h(r, kHusbandVolume, h(r, 0x14));
    set_h(r, kHusbandVolume + 2, c_sub(h(r, 0x16), 80));
    set_h(r, kHusbandVolume + 4, h(r, 0x18));
    // The hit words passed here are looked at by the dialogue step, which has already run this
    // frame, so he answers a hit on the next one.
    func_800341BC(r + kHusbandVolume, 80, 0, 0x8000, b(r, 1), r + kHusbandHit, 0x4000000, 0x800000, 128);
  }
  return 0;
}
PC_R4_OVL(st09, St09_three_mode_actor_run, 0x80107E54)

i32 St09_defer_record_3C0_free_8098(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st09, St09_defer_record_3C0_free_8098, 0x80108098)

i32 Stg_step_husband_area_dialogue(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_b(r, 0xAC, 20);
    set_counter(r, 60);
  }
  if (monster_in_box())
    clr_uh(r, kHusbandFlags, kHusbandAreaClear);
  else
    or_uh(r, kHusbandFlags, kHusbandAreaClear);
  if (counter(r) != 0) set_counter(r, counter(r) - 1);
  // The branches are in order of priority: being examined, then being hit, then the player
  // standing in the box, then the timed call.
  if (ps1_r32(kPlayerRecordAddr + 0x184) == r) {
    // The examined word is cleared even while a window is busy, so that he
    // can be examined again.
    ps1_w32(kPlayerRecordAddr + 0x184, 0);
    if (window_busy()) return 0;
    if (hflags(r) & kHusbandAreaClear) {
      // No message is spoken here. The flag is what the area row waits for before it starts scene
      // 23.
      func_8001DA8C(kFlagHusbandTalked);
      set_yaw(r, 1492);
    } else {
      set_counter(r, 450);
      say(r, 4);
    }
  } else if ((w(r, kHusbandHit) & 0xFFFFFF) != 0 && !window_busy()) {
    set_counter(r, 450);
    say(r, 5);
  } else if (player_in_box()) {
    // He greets once per visit. The greeted bit is cleared only by the timed call below, so
    // stepping out and back in before the counter reaches 0 brings no second greeting.
    if ((hflags(r) & kHusbandGreeted) == 0) {
      or_uh(r, kHusbandFlags, kHusbandGreeted);
      Sce_flag_clear(1546);
      Sce_flag_clear(1547);
      say(r, 0);
    }
  } else if (counter(r) == 0) {
    clr_uh(r, kHusbandFlags, kHusbandGreeted);
    set_counter(r, 450);
    say(r, 0);
  }
  return 0;
}
PC_R4_OVL(st09, Stg_step_husband_area_dialogue, 0x801080B8)

i32 Stg_step_husband_dialogue_cue(Ps1Address r) {
  if (step(r) == 0) {
    const u8 key = b(r, 0xA4);
    // The step stays 0 until 0xA4 reaches 15 or 35, so the test repeats each frame and the message
    // starts on one of those two values.
    if (key != 15 && key != 35) return 0;
    set_step(r, 1);
    set_b(r, 0xAC, 21);
    func_80063BC8(r + 0x14, 2, 0, message_base(r) + 6);
    return 0;
  }
  if (!window_busy()) or_uh(r, kHusbandFlags, kHusbandEnded);
  return 0;
}
PC_R4_OVL(st09, Stg_step_husband_dialogue_cue, 0x80108384)

i32 Stg_step_husband_scene_approach(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_b(r, 0xAC, 2);
    set_h(r, 0x44, 384);
    set_h(r, 0x46, 384);
    set_h(r, 0x4E, 192);
    set_counter(r, 8);
    func_8001DA8C(kFlagHusbandWalking);
  }
  // The yaw is corrected toward the goal on each call before he moves, so he curves onto the goal.
  set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, r + kHusbandGoal, yaw(r), 96)));
  func_8002FEA4(r, h(r, 0x44), h(r, 0x46), 0);
  const u32 met = func_8004B414(r);
  // While his height keeps changing, the value at 0x46 grows by 192 a frame: 384, 576, 768.
  // Contact bit 0x1000 puts it back to 384, and the sound is tested before that reset so that it
  // is queued on landing but not on level ground.
  if (h(r, 0x16) != h(r, 0x2E)) set_h(r, 0x46, c_add(h(r, 0x46), h(r, 0x4E)));
  if (met & 0x1000) {
    if (h(r, 0x46) != 384) Sound_queue_command(279, 0, 0);
    set_h(r, 0x46, 384);
  }
  if (counter(r) != 0) set_counter(r, counter(r) - 1);
  // The counter starts at 8 and is not reloaded, so from the eighth call onward dust is tried
  // every frame. A frame in which no effect record is free goes without.
  if (counter(r) == 0) {
    if (const Ps1Address e = func_80031618()) {
      ps1_w8(e, 3);
      ps1_w16(e + 2, 0x83);
      std::memcpy(ps1_to_host(kDustScratch), ps1_to_host(r + 0x14), 8);
      std::memcpy(ps1_to_host(kDustScratch + 8), ps1_to_host(r + 0x1C), 12);
      // The row comes from the frame's random word, the height from a draw of its own.
      const Ps1Address row = kHusbandDust + 8 * (uh(r, kHusbandRand) & 3u);
      // The rise is 0 to 496 in steps of 16. Adding 2048, half a turn, to his yaw places the dust
      // relative to the direction behind him.
      const i32 rise = c_mul(psyq_rand() & 31, 16);
      Position_add_rotated_offset(kDustScratch, kDustScratch + 8, c_add(yaw(r), 2048), h(row, 0), c_neg(rise),
                                  h(row, 4));
      ps1_w32(e + 0x1C, ps1_r32(kDustScratch));
      ps1_w16(e + 0x20, ps1_r16(kDustScratch + 4));
    }
  }
  const i32 dx = c_sub(h(r, 0x14), kHusbandGoalX), dz = c_sub(h(r, 0x18), kHusbandGoalZ);
  // Compares squared ground distance and ignores height: 45 units off along one axis gives 2025
  // and ends the walk, 46 gives 2116 and does not.
  if (c_add(c_mul(dx, dx), c_mul(dz, dz)) < 2048) or_uh(r, kHusbandFlags, kHusbandEnded);
  if (b(r, 0xA6) == 1) Sound_queue_command(278, 0, 0);
  return 0;
}
PC_R4_OVL(st09, Stg_step_husband_scene_approach, 0x80108430)

// ---- scene 23 ----

i32 Stg_step_junk_shop_husband_scene(Ps1Address w) {
  auto& sw = ps1_rec<SceneWork>(w);
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  const Ps1Address phase = w + 6;
  // Returns the value after the decrement, so a count of 30 reaches 0 on the thirtieth call.
  auto countdown = [w] {
    ps1_store<i32>(w + 0x0C, c_sub(ps1_load<i32>(w + 0x0C), 1));
    return ps1_load<i32>(w + 0x0C);
  };
  switch (ps1_r8(phase)) {
    case 0:
      // Phase 0 is tried again on each call until this succeeds; nothing of the scene is set up
      // before then.
      if (func_80042238(kPlayerRecordAddr) == 0) return 0;
      Scene_reset_script_counters();
      Camera_init_scene_motion(0, 0, 0);
      ps1_w32(kSceneCameraScriptAddr, kScene23Camera);
      sw.cursor = kScene23Cues;
      p.control_flags |= 0x10;
      ps1_w16(kPlayerRecordAddr + 0x08, 0x0103);
      place_player();
      pose_angles(3540);
      scene_action(48);
      ps1_w8(phase, 1);
      ps1_store<i32>(w + 0x0C, 30);
      func_8002EE90(1022, 5);
      keep_running_and_drawn(husband());
      return 0;
    case 1:
      if (countdown() == 0) {
        ps1_w8(phase, 2);
        ps1_store<i32>(w + 0x0C, 36);
        if (const Ps1Address hb = husband()) {
          // The scene moves him out of his waiting state itself, since the dialogue step never
          // raises the ended bit. Zeroing the steps makes the next handler begin with its set-up.
          set_b(hb, kRecState, 1);
          set_b(hb, kRecStep, 0);
          set_b(hb, kRecSubStep, 0);
        }
      }
      break;
    case 2:
      // The count of 36 holds until he starts walking. It is therefore still 36 on the first call
      // past this test, which makes the action change happen once.
      if (!flag(kFlagHusbandWalking)) break;
      if (ps1_load<i32>(w + 0x0C) == 36) scene_action(13);
      {
        const i32 left = countdown();
        if (const Ps1Address hb = husband()) {
          const i32 yaw = ps1_load<i16>(kPlayerRecordAddr + 0x442);
          ps1_w16(kPlayerRecordAddr + 0x442,
                  c_u16(c_angle(c_add(yaw, func_80031BEC(kPlayerRecordAddr + 0x14, hb + 0x14, yaw, 32)))));
        }
        if (left == 0) {
          scene_action(48);
          ps1_w8(phase, 3);
        }
      }
      break;
    default: break;
  }
  const u8 now = ps1_r8(phase);
  // The phase is read again above, so a change made in this call counts. The scene closes when his
  // walk, or the skip below, has set the gone flag.
  if ((now == 2 || now == 3) && flag(kFlagHusbandGone)) {
    func_80042314(kPlayerRecordAddr);
    sw.active = 0;
    ps1_w8(kCameraModeByte, 1);
    func_8002EE90(1022, 10);
    keep_running_and_drawn(husband());
  }
  // Cues and skipping belong to phases 1 and 2. Phase 3 only waits for the gone flag.
  if (now != 1 && now != 2) return 0;
  if (ps1_r8(sw.cursor) != 0xFF) stg::call_cue_handler(w);
  if (Scene_check_skip_request() == 0) return 0;
  if (ps1_r32(kSlotMask) != 0) Stg_run_queued_obj_handlers();
  Moji_work_stop_all();
  Player_clear_request();
  Cd_enqueue_2(0, 1, 0);
  Sound_key_off_voices_15_to_23();
  // A skip does not close the scene here. It sets phase 3 and the gone flag, so the next call ends
  // it by the same path as a full run, with the player already put in the closing pose.
  ps1_w8(phase, 3);
  func_8001DA8C(kFlagHusbandGone);
  place_player();
  scene_action(48);
  pose_angles(2401);
  return 0;
}
PC_R4_OVL(st09, Stg_step_junk_shop_husband_scene, 0x80100788)

}  // namespace st09

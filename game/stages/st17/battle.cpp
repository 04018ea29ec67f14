// Stage overlay 0x17: the air battle's entry points, the area row handler
// that starts the battles' scenes, the battle controller (its choice of
// battle, the set-ups of the carrier, boss and flyers, the three battles,
// battle 1's lead-in, the health messages, the count of flyers left and the
// loss) and the tile-row scroller.
#include "game/stages/st17/air_battle.h"

namespace st17 {
namespace {

using stg::foe::b;
using stg::foe::set_b;

constexpr u32 kControllerModes = 11, kSetUps = 15, kBattles = 18;
constexpr u32 kFlagBattleWon = 0x605;  // + battle index
constexpr i32 kFirstScene = 52;
constexpr i32 kClassC0Free = 3;

constexpr u32 kCarrierKind = 10, kCounterKind = 102, kFlyerKind = 50;
constexpr u32 kRecClipWanted = 0xAC, kRecClipShown = 0xAD, kRecClipStart = 0x0C;

Ps1Address player_at(u32 off) { return kPlayerRecordAddr + off; }
void control_or(u8 bits) { ps1_w8(player_at(kPlayerControl), ps1_r8(player_at(kPlayerControl)) | bits); }
void control_and(u8 bits) { ps1_w8(player_at(kPlayerControl), ps1_r8(player_at(kPlayerControl)) & bits); }
void set_player_mode(u16 v) { ps1_w16(player_at(kPlayerModeWord), v); }
bool hold_player() { return func_80042238(kPlayerRecordAddr) == 1; }
void scripted_pad(u32 mask) { ps1_w16(kScriptedPadWord, c_u16(static_cast<i32>(mask))); }

// Mode m with state, step and sub-step 0.
void enter_mode(Ps1Address c, i32 m) {
  set_b(c, kRecMode, m);
  set_b(c, kRecState, 0);
  ps1_w16(c + kRecStep, 0);
}

// Battle 1's target counter: its spawn byte +0x0C shows the flyers left.
void set_target_count(i32 n) {
  if (const Ps1Address counter = ps1_r32(kTargetCounterWord)) set_b(counter, 0x0C, n);
}

void carrier_clip(Ps1Address carrier, i32 clip, i32 frame) {
  if (carrier == 0) return;  // the full pool refused it
  set_b(carrier, kRecClipWanted, clip);
  set_b(carrier, kRecClipShown, 255);
  set_b(carrier, kRecClipStart, frame);
}

// A won battle's last frame: the player off the carrier and hidden, the
// flag the area row handler waits for, the controller freed.
void leave_won_battle(Ps1Address c, u32 battle) {
  ps1_w8(kPlayerRecordAddr, ps1_r8(kPlayerRecordAddr) & 0xFE);
  ps1_w8(player_at(kPlayerCarried), 0);
  set_flag(kFlagBattleWon + battle);
  set_b(c, kRecMode, kClassC0Free);
}

// The held player once the fade and the mixer's fade are through.
bool faded_and_held() { return !fade_running() && ps1_r8(kMixerFadeByte) == 0 && hold_player(); }

}  // namespace

void set_position(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    ps1_store<i16>(r + 0x14 + 2 * a, c_s16(v[a]));
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  }
}

void keep_previous_pose(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}

void close_window_and_stream(u32 w, u32 open_bit) {
  if (!window_open(open_bit)) return;
  Moji_stop_slot(static_cast<i32>(w));
  Cd_enqueue_2(0, 1, 0);
}

void lose_battle(Ps1Address c) {
  set_b(c, kRecStep, 0);
  set_b(c, kRecMode, 2);
  set_b(c, kRecState, 0);
}

// ---- Entry points --------------------------------------------------------

void St17_finish_entry_setup_idle() {}
PC_R4_OVL(st17, St17_finish_entry_setup_idle, 0x80100704)

i32 St17_step_air_battle_area_00_idle(Ps1Address) { return 0; }
PC_R4_OVL(st17, St17_step_air_battle_area_00_idle, 0x80100760)
i32 St17_step_air_battle_area_01_idle(Ps1Address) { return 0; }
PC_R4_OVL(st17, St17_step_air_battle_area_01_idle, 0x80100768)
i32 St17_step_air_battle_area_02_idle(Ps1Address) { return 0; }
PC_R4_OVL(st17, St17_step_air_battle_area_02_idle, 0x80100770)
i32 func_80114D30(Ps1Address) { return 0; }
PC_R4_OVL(st17, func_80114D30, 0x80114D30)

// Step 0 starts the first battle's scene; steps 1-3 start the next scene once
// their battle is won. The step moves on whether or not the scene started.
i32 St17_step_air_battle_transitions(Ps1Address area) {
  const u8 step = b(area, 4);
  if (step == 0) {
    Scene_start_transition(kFirstScene);
    set_b(area, 4, 1);
  } else if (step <= 3 && flag(kFlagBattleWon + step - 1)) {
    Scene_start_transition(kFirstScene + step);
    set_b(area, 4, step + 1);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_air_battle_transitions, 0x80100778)

// ---- The controller --------------------------------------------------------

i32 St17_dispatch_entry_variant(Ps1Address c) {
  return stg::call({kControllerTable, 1}, kControllerModes + b(c, kRecMode), c, "air battle controller modes");
}
PC_R4_OVL(st17, St17_dispatch_entry_variant, 0x80114D94)

// The battle comes from the area row step, once no scene runs; then the
// battle's set-up runs every frame until it hands over to the battle.
i32 St17_select_entry_variant_and_dispatch(Ps1Address c) {
  if (b(c, kRecState) == 0) {
    if (scene_active()) return 0;
    ps1_store<i16>(kHealthLock, 0);
    set_b(c, 6, b(c, 6) | 0x20);
    const u8 battle = ps1_r8(kBattleStepByte);
    if (battle < 1 || battle > 3) {
      set_b(c, kRecMode, kClassC0Free);
      return 0;
    }
    set_b(c, kRecSubtype, battle - 1);
    set_counter(c, 0);
    set_b(c, kRecSubStep, 0);
    set_b(c, kRecState, 1);
    set_b(c, kRecStep, 0);
  }
  return stg::call({kControllerTable, 0}, kSetUps + b(c, kRecSubtype), c, "air battle set-ups");
}
PC_R4_OVL(st17, St17_select_entry_variant_and_dispatch, 0x80114DD0)

// The player lost: message 16, then, once it is read, game state 10.
i32 St17_show_message_10_then_play_sound_182(Ps1Address c) {
  if (b(c, kRecState) == 0) {
    Actor_action_flags_reset(kPlayerRecordAddr);
    ps1_w8(player_at(0x449), 1);
    ps1_w8(player_at(0x175), 0);
    Sound_request_mix_fade(16);
    close_window_and_stream(0, kWindow0Open);
    func_80053A08(0, 16);
    set_b(c, kRecState, 1);
  } else if (b(c, kRecState) == 1 && !window_open(kWindow0Open)) {
    sound(386);
    Sound_key_off_voice(16);
    ps1_w8(kGameStateBlockAddr, 10);
    ps1_w8(kGameStateBlockAddr + 1, 0);
    set_b(c, kRecMode, kClassC0Free);
  }
  return 0;
}
PC_R4_OVL(st17, St17_show_message_10_then_play_sound_182, 0x80114F00)

i32 St17_defer_record_24_free_5014(Ps1Address c) {
  func_800319F4(c);
  return 0;
}
PC_R4_OVL(st17, St17_defer_record_24_free_5014, 0x80115014)

// ---- Set-ups -------------------------------------------------------------

namespace {

// The player stands on the carrier, facing down the deck.
void place_player(Ps1Address carrier) {
  const Ps1Address p = kPlayerRecordAddr;
  set_position(p, 0, -1473, -256);
  keep_previous_pose(p);
  ps1_store<i16>(p + 0x54, 0);
  ps1_store<i16>(p + 0x56, 2048);
  ps1_store<i16>(p + 0x58, 0);
  ps1_w8(p, ps1_r8(p) | 3);
  ps1_w8(p + 0x74, 0);
  // MENDED: without a carrier the player is not left carried by address 0.
  ps1_w8(p + kPlayerCarried, carrier != 0 ? 1 : 0);
  ps1_w32(p + kPlayerCarrier, carrier);
}

}  // namespace

// The carrier, the health bar and the battle's foe records. The health
// carries over between battles with a refill.
i32 Stg_spawn_linked_records(Ps1Address c) {
  const u8 variant = b(c, kRecSubtype);
  const Ps1Address row = kind_param_row(kKindParamTable20, kCarrierKind, 0);
  const i32 maximum = c_sll(ps1_r8(row + 8), 5);
  ps1_store<i16>(kHullHealthMax, c_s16(maximum));

  // MENDED: a full pool skips the carrier and the boss as it does the flyers,
  // leaving 0 (not an earlier battle's record) in their words; the health is
  // still set, or a battle without its carrier would start at the last
  // battle's health (0 at the first) and be lost at once.
  if (variant == 0) {
    ps1_store<i16>(kHullHealth, c_s16(maximum));
  } else {
    const i32 refilled = c_add(health(), c_sll(ps1_r8(row + 11), 5));
    ps1_store<i16>(kHullHealth, c_s16(refilled < health_max() ? refilled : health_max()));
  }
  const Ps1Address carrier = Pool_take_class20_actor();
  ps1_w32(kCarrierWord, carrier);
  if (carrier != 0) {
    set_b(carrier, 0, 1);
    set_b(carrier, 2, kCarrierKind);
    set_b(carrier, kRecSlot, 1);
    set_b(carrier, kRecSubtype, variant);
    set_position(carrier, 0, -1024, 0);
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(carrier + 0x54 + 2 * a, 0);
    ps1_w32(carrier + kCarrierWork + kCarrierController, c);
    set_b(carrier, kRecClipWanted, variant == 0 ? 0 : 1);
    set_b(carrier, kRecClipStart, variant == 0 ? 0 : 46);
    set_b(carrier, kRecClipShown, 255);
  }

  Hud_row5_setup(0, 0, ps1_r8(row + 10));

  if (variant == 0) {
    const Ps1Address counter = Pool_take_class20_actor();
    ps1_w32(kTargetCounterWord, counter);
    if (counter != 0) {
      set_b(counter, 0, 1);
      set_b(counter, 2, kCounterKind);
      set_b(counter, kRecSubtype, 0);
      set_position(counter, 0, -3072, 12400);
      for (u32 a = 0; a < 3; ++a) ps1_store<i16>(counter + 0x54 + 2 * a, 0);
      set_b(counter, 0x0C, 5);
    }
  } else {
    const Ps1Address boss = Pool_take_class40_actor();
    ps1_w32(kBossWord, boss);
    if (boss == 0) {
      place_player(carrier);
      return 0;
    }
    set_b(boss, 0, 1);
    set_b(boss, kRecSlot, 0);
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(boss + 0x54 + 2 * a, 0);
    ps1_store<i16>(boss + 0xB0, 0);
    ps1_store<i16>(boss + 0x6E, 0);
    if (variant == 1) {
      set_b(boss, 2, 18);
      set_b(boss, kRecSubtype, 1);
      set_position(boss, 0, -6656, 1536);
      Hud_row_take(boss, 0, 0, 96, 0x2C004000);
      ps1_w32(boss + 0x3C0, c);
    } else {
      set_b(boss, 2, 15);
      set_b(boss, kRecSubtype, 0);
      set_position(boss, 0, -2048, 2048);
      ps1_store<i16>(boss + 0x56, 1024);
      Hud_row_take(boss, 0, 0, 80, 0x2C004080);
    }
  }
  place_player(carrier);
  return 0;
}
PC_R4_OVL(st17, Stg_spawn_linked_records, 0x80115C24)

// Battle 1's set-up holds the player and steps him into his stance before
// handing him the scripted pad.
i32 St17_step_player_entry_pose(Ps1Address c) {
  switch (b(c, kRecStep)) {
    case 0:
      Stg_spawn_linked_records(c);
      control_or(kControlNoInput);
      set_b(c, kRecStep, 1);
      break;
    case 1:
      if (hold_player()) {
        set_player_mode(3);
        set_b(c, kRecStep, 2);
      }
      break;
    case 2:
      ps1_w8(player_at(0x09), ps1_r8(player_at(0x09)) + 1);
      set_b(c, kRecStep, 3);
      break;
    case 3:
      scripted_pad(0);
      ps1_w8(player_at(kPlayerControl), (ps1_r8(player_at(kPlayerControl)) & 0x9F) | kControlScripted);
      enter_mode(c, 1);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_player_entry_pose, 0x80115034)

i32 St17_place_player_for_entry_mode_2(Ps1Address c) {
  Stg_spawn_linked_records(c);
  enter_mode(c, 1);
  return 0;
}
PC_R4_OVL(st17, St17_place_player_for_entry_mode_2, 0x80115274)

i32 St17_place_player_for_entry_mode_3(Ps1Address c) { return St17_place_player_for_entry_mode_2(c); }
PC_R4_OVL(st17, St17_place_player_for_entry_mode_3, 0x801153D0)

// ---- Battle 1: the five flyers ---------------------------------------------

// The wedge, tip first. MENDED: a flyer the full pool refused leaves 0 in its
// word (not a record of an earlier battle).
i32 St17_spawn_air_battle_formation(Ps1Address c) {
  static constexpr i16 kWedge[kFlyers][2] = {{0, 8192}, {-512, 8960}, {512, 8960}, {-1024, 9728}, {1024, 9728}};
  for (u32 i = 0; i < kFlyers; ++i) {
    const Ps1Address f = Pool_take_class20_actor();
    ps1_w32(kFlyerWords + 4 * i, f);
    if (f == 0) continue;
    set_b(f, 0, 1);
    set_b(f, 2, kFlyerKind);
    set_b(f, kRecSlot, 3);
    set_b(f, 0x0C, static_cast<i32>(i));
    set_b(f, 0x0D, static_cast<i32>(i));
    set_b(f, 0x0E, 5);
    set_position(f, kWedge[i][0], -2176, kWedge[i][1]);
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(f + 0x54 + 2 * a, 0);
    ps1_w32(f + 0x308, c);
  }
  return 0;
}
PC_R4_OVL(st17, St17_spawn_air_battle_formation, 0x8011606C)

// The lead-in: the carrier's approach with its messages, sounds and fed pad,
// which Start skips while the first three steps run.
i32 St17_step_air_battle_lead_in(Ps1Address c) {
  const Ps1Address carrier = ps1_r32(kCarrierWord);
  const i32 n = counter(c);
  const u8 step = b(c, kRecStep);
  if (step <= 2 && Scene_check_skip_request()) {
    close_window_and_stream(0, kWindow0Open);
    Sound_key_off_voice(17);
    carrier_clip(carrier, 1, 46);
    Fade_start_task(9);
    set_b(c, kCtlSkipMark, 1);
    set_b(c, kRecStep, 3);
  }
  switch (b(c, kRecStep)) {
    case 0:
      scripted_pad(0);
      if (n == 6) func_80053A08(0, 1);
      if (n == 10) sound(414);
      if (n == 40) set_b(c, kRecStep, 1);
      set_counter(c, c_add(n, 1));
      break;
    case 1: {
      const Ps1Address p = kPlayerRecordAddr;
      scripted_pad(ps1_r16(p + 0x126) | ps1_r16(p + 0x13E) | ps1_r16(p + 0x140));
      if (n == 108) set_b(c, kRecStep, 2);
      set_counter(c, c_add(n, 1));
      break;
    }
    case 2:
      scripted_pad(0);
      if (n == 160) sound(415);
      if (n == 180) carrier_clip(carrier, 1, 0);
      if (n == 320) set_b(c, kRecStep, 6);
      set_counter(c, c_add(n, 1));
      break;
    case 3:
      if (!fade_running()) {
        scripted_pad(0);
        set_counter(c, 0);
        set_b(c, kCtlSkipMark, 2);
        set_b(c, kRecStep, 4);
      }
      break;
    case 4:
      set_counter(c, c_add(n, 1));
      if (n + 1 == 15) {
        Fade_start_task(1);
        set_counter(c, 0);
        set_b(c, kRecStep, 5);
      }
      break;
    case 5:
      if (!fade_running()) set_b(c, kRecStep, 6);
      break;
    case 6:
      close_window_and_stream(0, kWindow0Open);
      func_80053A08(0, 0);
      sound(386);
      set_b(c, kRecStep, 7);
      break;
    case 7:
      if (!window_open(kWindow0Open)) set_b(c, kRecStep, 8);
      break;
    case 8:
      func_80042314(kPlayerRecordAddr);
      sound(18);
      sound(415);
      sound(385);
      set_b(c, kRecState, 3);
      set_counter(c, 0);
      set_b(c, kRecStep, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_air_battle_lead_in, 0x801161C8)

// Counts the flyers left and regroups them: with two or one left each flyer
// not yet regrouped gets its slot in the new group once. 1 when none is left.
i32 St17_update_air_battle_remaining_targets(Ps1Address c) {
  const u8 mask = b(c, kCtlMask);
  i32 remaining = 0;
  for (u32 i = 0; i < kFlyers; ++i)
    if (!(mask >> i & 1)) ++remaining;
  if (remaining == 0) {
    sound(387);
    set_target_count(0);
    return 1;
  }
  i32 slot = 0;
  for (u32 i = 0; i < kFlyers; ++i) {
    const Ps1Address f = flyer(i);
    if ((mask >> i & 1) || f == 0) continue;
    if (remaining <= 2) {
      if (b(f, 0x0F) != 0) continue;
      set_b(f, 0x0D, remaining == 1 ? 0 : slot++);
      set_b(f, 0x0E, remaining);
      set_b(f, 0x0F, 1);
    } else {
      set_b(f, 0x0D, slot++);
      set_b(f, 0x0E, remaining);
    }
  }
  if (remaining == 1) set_b(c, kCtlFormation, 0);
  if (remaining == 2) set_b(c, kCtlFormation, 2);
  set_target_count(remaining);
  return 0;
}
PC_R4_OVL(st17, St17_update_air_battle_remaining_targets, 0x801166C8)

// Messages 13-15 in window 4 as the hull falls below 3/4, 1/2 and 1/4 of its
// maximum, each once; an empty hull loses the battle.
i32 St17_step_air_battle_hp_messages(Ps1Address c) {
  const i32 now = health(), maximum = health_max();
  const i32 quarter = c_div(maximum, 4), half = c_div(maximum, 2), three_quarters = c_mul(3, quarter);
  const auto message_below = [&](i32 limit, i32 message) {
    if (now <= limit) {
      func_80053A08(4, message);
      set_b(c, kRecSubStep, 4);
    }
  };
  switch (b(c, kRecSubStep)) {
    case 0:
      set_b(c, kRecSubStep, now > three_quarters ? 1 : now > half ? 2 : now > quarter ? 3 : 5);
      break;
    case 1: message_below(three_quarters, 13); break;
    case 2: message_below(half, 14); break;
    case 3: message_below(quarter, 15); break;
    case 4:
      if (!window_open(kWindow4Open)) set_b(c, kRecSubStep, 0);
      break;
    default: break;
  }
  if (health() == 0) lose_battle(c);
  return 0;
}
PC_R4_OVL(st17, St17_step_air_battle_hp_messages, 0x80116510)

i32 St17_step_air_battle_605(Ps1Address c) {
  switch (b(c, kRecState)) {
    case 0:
      Fade_start_task(1);
      sound(385);
      St17_spawn_air_battle_formation(c);
      set_b(c, kCtlMask, 0);
      set_b(c, kCtlMaskSeen, 0);
      // MENDED: a flyer the pool refused counts as gone, so the battle can
      // still be won.
      for (u32 i = 0; i < kFlyers; ++i)
        if (flyer(i) == 0) set_b(c, kCtlMask, b(c, kCtlMask) | (1u << i));
      set_b(c, kRecState, 1);
      break;
    case 1:
      if (!fade_running()) {
        set_counter(c, 0);
        set_b(c, kCtlSkipMark, 0);
        set_b(c, kCtlFormation, 5);
        set_b(c, kRecSubStep, 0);
        set_b(c, kRecState, 2);
        set_b(c, kRecStep, 0);
      }
      break;
    case 2: St17_step_air_battle_lead_in(c); break;
    case 3:
      St17_step_air_battle_hp_messages(c);
      if (b(c, kCtlMask) != b(c, kCtlMaskSeen) && St17_update_air_battle_remaining_targets(c) == 1) {
        if (health() > 0) {
          lock_health();
          set_b(c, kRecState, 4);
        } else {
          lose_battle(c);
        }
      }
      set_b(c, kCtlMaskSeen, b(c, kCtlMask));
      break;
    case 4:
      set_counter(c, c_add(counter(c), 1));
      if (counter(c) == 120) {
        control_or(kControlNoInput);
        set_b(c, kRecState, 5);
      }
      break;
    case 5:
      Sound_request_mix_fade(16);
      Fade_start_task(9);
      sound(386);
      sound(388);
      set_b(c, kRecState, 6);
      break;
    case 6:
      if (faded_and_held()) {
        set_player_mode(3);
        set_b(c, kRecState, 7);
      }
      break;
    case 7:
      close_window_and_stream(4, kWindow4Open);
      Hud_row5_clear();
      leave_won_battle(c, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_air_battle_605, 0x8011552C)

// ---- Battles 2 and 3: the bosses -------------------------------------------

namespace {

// The boss reports itself beaten through its spawn byte +0x0C. MENDED: a boss
// the full pool refused counts as gone, as a refused flyer does.
bool boss_beaten() {
  const Ps1Address boss = ps1_r32(kBossWord);
  return boss == 0 || b(boss, 0x0C) == 1;
}

void leave_boss_battle(Ps1Address c, u32 battle) {
  close_window_and_stream(4, kWindow4Open);
  Hud_row5_clear();
  if (const Ps1Address boss = ps1_r32(kBossWord)) Hud_row_remove_object(boss);
  leave_won_battle(c, battle);
}

}  // namespace

i32 St17_step_air_battle_606(Ps1Address c) {
  switch (b(c, kRecState)) {
    case 0:
      sound(19);
      sound(385);
      sound(387);
      Fade_start_task(1);
      set_counter(c, 0);
      set_b(c, kRecState, 1);
      break;
    case 1:
      if (!fade_running()) {
        control_and(static_cast<u8>(~kControlNoInput));
        func_80053A08(4, 5);
        set_b(c, kRecSubStep, 0);
        set_b(c, kRecState, 2);
      }
      break;
    case 2:
      St17_step_air_battle_hp_messages(c);
      if (boss_beaten()) {
        if (health() > 0) {
          lock_health();
          set_b(c, kRecState, 3);
        } else {
          lose_battle(c);
        }
      }
      break;
    case 3: {
      const i32 n = counter(c);
      if (n == 0) {
        func_80053A08(0, 3);
        Sound_request_mix_fade(16);
      }
      if (n == 120) {
        control_or(kControlNoInput);
        set_b(c, kRecState, 4);
      }
      set_counter(c, c_add(n, 1));
      break;
    }
    case 4:
      Fade_start_task(9);
      sound(386);
      sound(388);
      set_b(c, kRecState, 5);
      break;
    case 5:
      if (faded_and_held()) {
        if (window_open(kWindow0Open)) {
          Moji_stop_slot(0);
          Screen_fx_stop(-1);
        }
        set_player_mode(3);
        set_b(c, kRecState, 6);
      }
      break;
    case 6: leave_boss_battle(c, 1); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_air_battle_606, 0x80115780)

i32 St17_step_air_battle_607(Ps1Address c) {
  switch (b(c, kRecState)) {
    case 0:
      sound(20);
      sound(385);
      Fade_start_task(1);
      set_b(c, kRecState, 1);
      break;
    case 1:
      if (!fade_running()) {
        control_and(static_cast<u8>(~kControlNoInput));
        func_80053A08(4, 12);
        set_b(c, kRecSubStep, 0);
        set_b(c, kRecState, 2);
      }
      break;
    case 2:
      St17_step_air_battle_hp_messages(c);
      if (boss_beaten()) {
        if (health() > 0) {
          control_or(kControlNoInput);
          lock_health();
          set_b(c, kRecState, 3);
        } else {
          lose_battle(c);
        }
      }
      break;
    case 3:
      Fade_start_task(9);
      sound(386);
      set_b(c, kRecState, 4);
      break;
    case 4:
      if (faded_and_held()) {
        set_player_mode(3);
        set_b(c, kRecState, 5);
      }
      break;
    case 5: leave_boss_battle(c, 2); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_air_battle_607, 0x80115A24)

// ---- The tile-row scroller -------------------------------------------------

namespace {

constexpr Ps1Address kScrollRows = 0x8015C010;  // 12-byte rows; word +4 of 0 ends them

void shift_rows(i32 by) {
  for (Ps1Address row = kScrollRows; ps1_r32(row + 4) != 0; row += 12)
    ps1_store<i16>(row, c_s16(c_add(ps1_load<i16>(row), by)));
}
i32 scroll_offset() { return ps1_load<i16>(kTileScrollOffset); }
void set_scroll_offset(i32 v) { ps1_store<i16>(kTileScrollOffset, c_s16(v)); }

}  // namespace

// The rows slide 64 units a frame through a 1,024-unit cycle; a scroller that
// finds the rows already moved only joins in.
i32 St17_step_record_scroll(Ps1Address r) {
  if (b(r, kRecMode) == 0) {
    if (scroll_offset() == 0) {
      set_scroll_offset(-512);
      shift_rows(-512);
    }
    set_b(r, kRecMode, 1);
  } else if (b(r, kRecMode) == 1) {
    const i32 next = c_add(scroll_offset(), 64);
    if (next == 512) {
      shift_rows(-960);
      set_scroll_offset(-512);
    } else {
      shift_rows(64);
      set_scroll_offset(next);
    }
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_record_scroll, 0x8011696C)

i32 St17_undo_record_scroll_and_free(Ps1Address r) {
  shift_rows(c_neg(scroll_offset()));
  set_scroll_offset(0);
  func_800319F4(r);
  return 0;
}
PC_R4_OVL(st17, St17_undo_record_scroll_and_free, 0x80116A64)

}  // namespace st17

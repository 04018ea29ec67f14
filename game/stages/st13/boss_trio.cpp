// Stage overlay 0x13: the boss trio (three class-0x40 foes with three HUD
// bars, run by one controller) and the exit object that leaves for stage 0x16.
#include "game/stages/st13/dungeon.h"

namespace st13 {
namespace {

inline constexpr u32 kFoeHold = 0x0D;  // a non-zero hold byte keeps a foe still
inline constexpr i32 kTrioBarMode = 81;
inline constexpr i32 kSoundTrioStarts = 50, kSoundTrioDone = 49;
inline constexpr i32 kMixFadeOut = 16;

Ps1Address foe(u32 i) { return ps1_r32(kTrioFoes + 4 * i); }
void set_state(Ps1Address r, i32 s) { wb(r, kRecState, s); }

}  // namespace

i32 St13_dispatch_boss_trio_controller(Ps1Address r) {
  return stg::call({kTrioModes, 1}, rb(r, kRecMode), r, "boss trio mode table");
}
PC_R4_OVL(st13, St13_dispatch_boss_trio_controller, 0x80114B8C)

i32 St13_spawn_boss_actor_trio(Ps1Address r) {
  if (flag(kFlagTrioWon)) {
    wb(r, kRecMode, 2);
    return 0;
  }
  for (u32 i = 0; i < 3; ++i) ps1_w32(kTrioFoes + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) {
    const Ps1Address f = Pool_take_class40_actor();
    if (f == 0) continue;  // a full pool skips the foe
    auto& h = ps1_rec<ObjectHeader>(f);
    h.flags = 1;
    h.kind = kTrioKind;
    h.subtype = c_u8(i);
    h.spawn[0] = h.spawn[1] = 0;
    const i32 at[3] = {static_cast<i16>(ps1_r16(kTrioPlaces + 4 * i)), -1,
                       static_cast<i16>(ps1_r16(kTrioPlaces + 4 * i + 2))};
    for (u32 a = 0; a < 3; ++a) {
      ps1_w16(f + 0x14 + 2 * a, c_u16(at[a]));
      ps1_w32(f + 0x1C + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
      ps1_w16(f + 0x54 + 2 * a, 0);
    }
    ps1_w32(kTrioFoes + 4 * i, f);
  }
  Scene_update_paired_slot_flags(kTrioLockRow, 1, 3);
  wb(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st13, St13_spawn_boss_actor_trio, 0x80114BC8)

i32 St13_dispatch_boss_trio_controller_phase(Ps1Address r) {
  return stg::call({kTrioStates, 1}, rb(r, kRecState), r, "boss trio state table");
}
PC_R4_OVL(st13, St13_dispatch_boss_trio_controller_phase, 0x80114CF0)

// Once the player is on the upper floor and can be held: the fight's music,
// flag and gauge, the player posed where he stands, and the trio's message.
i32 St13_start_boss_intro_at_upper_height(Ps1Address r) {
  auto& p = player();
  if (p.pos[1] < -40 || p.pos[1] > -1 || (p.enable & kEnableScripted) != 0 || mix_fade_pending() || !hold_player())
    return 0;
  Sound_queue_command(kSoundTrioStarts, 0, 0);
  set_flag(kFlagTrioFight);
  Hud_life_gauge_blink_hold();
  ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kPlayerScenePose);
  p.control_flags |= kControlTakePose;
  for (u32 a = 0; a < 3; ++a) {
    ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(p.pos_fx[a]));
    ps1_w16(kPlayerRecordAddr + kPose + 2 * a, c_u16(p.pos[a]));
  }
  ps1_w32(kPlayerRecordAddr + kPoseAngles, ps1_r32(kPlayerRecordAddr + 0x54));
  ps1_w32(kPlayerRecordAddr + kPoseAngles + 4, ps1_r32(kPlayerRecordAddr + 0x58));
  ps1_w8(kPlayerRecordAddr + kPoseClip, 0);
  func_80053A08(0, 20);
  set_state(r, 1);
  return 0;
}
PC_R4_OVL(st13, St13_start_boss_intro_at_upper_height, PLACEHOLDER)

i32 St13_activate_boss_actor_trio(Ps1Address r) {
  if (window0_open()) return 0;
  release_player();
  player().control_flags = static_cast<u8>(player().control_flags & ~kControlNoInput);
  for (u32 i = 0; i < 3; ++i) {
    // MENDED: a foe the full pool skipped has no record to start and no bar
    // (its word is 0); the console took a record for each of the three.
    if (foe(i) == 0) continue;
    wb(foe(i), kFoeHold, 1);
    Hud_row_take(foe(i), 0, static_cast<i32>(20 * i), kTrioBarMode, ps1_r32(kTrioColours + 4 * i));
  }
  set_state(r, 2);
  return 0;
}
PC_R4_OVL(st13, St13_activate_boss_actor_trio, PLACEHOLDER)

i32 St13_finish_boss_when_trio_is_defeated(Ps1Address r) {
  u32 lives = 0;
  // MENDED: a foe that was never spawned (word 0) counts as beaten, so a
  // trio short of a foe can still be won.
  for (u32 i = 0; i < 3; ++i)
    if (foe(i) != 0) lives |= ps1_r16(foe(i) + 0x6E);
  if (lives != 0 || mix_fade_pending()) return 0;
  Sound_request_mix_fade(kMixFadeOut);
  Sce_flag_clear(kFlagTrioFight);
  set_flag(kFlagTrioWon);
  Hud_life_gauge_blink_clear();
  func_80053A08(0, 21);
  Scene_update_paired_slot_flags(kTrioLockRow, 0, 3);
  Hud_rows_clear();
  set_state(r, 3);
  return 0;
}
PC_R4_OVL(st13, St13_finish_boss_when_trio_is_defeated, PLACEHOLDER)

i32 St13_cue_boss_completion_sound(Ps1Address r) {
  if (mix_fade_pending()) return 0;
  Sound_queue_command(kSoundTrioDone, 0, 0);
  set_state(r, 4);
  return 0;
}
PC_R4_OVL(st13, St13_cue_boss_completion_sound, PLACEHOLDER)

i32 St13_finish_boss_controller(Ps1Address r) {
  if (!window0_open()) wb(r, kRecMode, 2);
  return 0;
}
PC_R4_OVL(st13, St13_finish_boss_controller, PLACEHOLDER)

i32 St13_defer_record_24_free_50D4(Ps1Address r) {
  func_800319F4(r);
  return 0;
}
PC_R4_OVL(st13, St13_defer_record_24_free_50D4, 0x801150D4)

// Its mode byte is its step: the subtype's story flag, window 0 closed, the
// fades, then the change to stage 0x16.
i32 Stg_step_exit_to_stage16_on_scene_flag(Ps1Address r) {
  const u8 subtype = rb(r, kRecSubtype);
  switch (rb(r, kRecMode)) {
    case 0:
      if (flag(ps1_r32(kExitFlagWords + 4u * subtype))) {
        player().control_flags |= kControlNoInput;
        wb(r, kRecMode, 1);
      }
      break;
    case 1:
      if (!window0_open()) {
        Fade_start_task(10);
        Sound_request_mix_fade(kMixFadeOut);
        wb(r, kRecMode, 2);
      }
      break;
    case 2:
      if (!fade_running() && !mix_fade_pending()) {
        stg::request_stage_move(2, 0x16, subtype == 0 ? 2 : 0);
        func_800319F4(r);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st13, Stg_step_exit_to_stage16_on_scene_flag, 0x801150F4)

}  // namespace st13

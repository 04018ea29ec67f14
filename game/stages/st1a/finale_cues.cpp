// Stage overlay 0x1A: the cue handlers of the finale (scene 0x46). Its set
// moves between areas 2 and 12 to 16 with in-stage moves while the cast stays,
// the screen darkens and brightens under full-screen tiles, the second half
// loads its data pack and stream behind a closed skip window, and the player
// and the companion of slot 0 walk away while the closing fade runs and the
// sound falls silent. The player's byte-script pair is stepped by the run
// step; the handlers only choose its scripts.
#include "game/stages/st1a/cue_steps.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

using namespace cues;

// restart_ramp clears this byte together with the cue step, so a ramp that has already run in an
// earlier cue starts from zero again.
inline constexpr Ps1Address kFadeRampCounter = 0x80139734;
// Heights for slot 0's bob in cue 0x22, indexed by (frame - 2) & 15. Frame 2 reads entry 0, frame
// 17 entry 15 and frame 18 entry 0 again, so the table must keep 16 entries for the mask to fit.
inline constexpr Ps1Address kBobHeights = 0x801315A0;  // 16 x i16
inline constexpr u32 kSecondStream = 0x20000021;
inline constexpr u16 kSecondPack = 193;

// Chooses a script for both halves of the player's pair in one go. Handlers that change one half
// call a single select instead, which leaves the other half's choice alone.
void pair(u32 a, u32 b) {
  Stg_sequence_pair_select_first(a);
  Stg_sequence_pair_select_second(b);
}
void move_to(i32 area) { MainGate_set_stage17_entry_request(area); }
// Both writes are needed: ramp_out draws only in cue-step 0, and a step left at 1 by an earlier
// cue would keep the new ramp from running at all.
void restart_ramp(Ps1Address w) {
  ps1_w8(kFadeRampCounter, 0);
  set_cue_step(w, 0);
}
// Cue-step 0 runs the type-2 ramp; cue-step 1 once it reports done.
void ramp_out(Ps1Address w) {
  // The step test comes first, so the fade is not called again after it has returned nonzero. The
  // step then stays 1 and later frames draw nothing until restart_ramp runs.
  if (cue_step(w) == 0 && MainGate_draw_screen_fade(2) != 0) set_cue_step(w, 1);
}
// The mixer's master setting, 5 a frame down to 0.
void lower_volume() {
  // The floor keeps the last step from going below zero: 12 falls to 7, then 2, then 0. A setting
  // that is already 0 or negative is left as it is.
  auto& mix = ps1_rec<SoundMixWork>(kSoundMixWorkAddr);
  if (mix.master_setting > 0) mix.master_setting = c_s16(mix.master_setting > 5 ? mix.master_setting - 5 : 0);
}
// The free routine is an argument because the slots hold records that are released through
// different calls, and each slot must be given the one that suits its record.
template <typename F>
void free_slot(Ps1Address w, u32 n, F free) {
  // An empty slot is skipped. The slot word itself is not cleared here, so a caller that needs the
  // slot to read as empty must zero it afterwards, as cue 0x14 does.
  if (const Ps1Address a = cue_slot(w, n)) free(a);
}

}  // namespace

// Two steps: wait for the fade to finish, then time the first script and the spawn by the cue's
// frame count.
i32 MainGate_cue_00_start_intro_actors(Ps1Address w) {
  switch (cue_step(w)) {
    case 0:
      // While the fade is busy the step stays 0 and skipping stays closed; the bit is cleared only
      // once the word reads 0.
      if (ps1_load<i16>(kFadeBusyWord) != 0) break;
      control_bit(w + kControl, kNoSkip, false);
      set_cue_step(w, 1);
      break;
    case 1: {
      const u32 f = cue_frame(w);
      if (f == 90) Stg_sequence_pair_select_first(13);
      // A lower bound, not an equality, so the spawn still happens if step 1 is entered after
      // frame 120.
      if (f < 120) break;
      Scene_spawn_record(0x80130520);
      // Puts the step back to 0, so the value 1 used here is not left in the shared step byte.
      set_cue_step(w, 0);
      func_8001F158();
      break;
    }
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_00_start_intro_actors, 0x801056D4)

i32 MainGate_cue_03_spawn_actor_and_fade(Ps1Address w) {
  // The scene change is made once on frame 0, while the type-3 fade below is drawn on each frame
  // of the cue, frame 0 included.
  if (cue_frame(w) == 0) {
    player_shown(false);
    hide(w, 0, 0);
    Scene_spawn_record(0x80130534);
    layer_on(3, true);
    move_to(13);
  }
  MainGate_draw_screen_fade(3);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_03_spawn_actor_and_fade, 0x8010579C)

i32 MainGate_cue_04_spawn_fade_actors(Ps1Address w) {
  if (cue_frame(w) == 0) {
    hide(w, 1, 1);
    // Nine records of 20 bytes run from 0x80130548 up to 0x801305FC, which is the record cue 0x06
    // spawns. A larger count here would spawn that one too early.
    spawn_records(0x80130548, 9);
    restart_ramp(w);
  }
  if (cue_step(w) == 0) {
    // Type 0 runs until it reports done. Because of the else, type 1 is first drawn on the next
    // frame, not on the same one.
    if (MainGate_draw_screen_fade(0) != 0) set_cue_step(w, 1);
  } else if (cue_step(w) == 1) {
    MainGate_draw_screen_fade(1);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_04_spawn_fade_actors, 0x80105818)

i32 MainGate_cue_05_draw_screen_fade(Ps1Address) {
  // Needs no step or frame test: it draws on each frame the same type-1 fade that cue 0x04 ends
  // on.
  MainGate_draw_screen_fade(1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_05_draw_screen_fade, 0x801058F8)

i32 MainGate_cue_06_spawn_actor_and_request_scene(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  // Clears the view for area 12: slots 2 to 10 are hidden, not freed, so that cue 0x10 can show
  // them again without spawning.
  hide(w, 2, 10);
  layer_on(3, false);
  Scene_spawn_record(0x801305FC);
  move_to(12);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_06_spawn_actor_and_request_scene, 0x80105918)

i32 MainGate_cue_07_set_actor_flags_and_request_scene(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  hide(w, 11, 11);
  // The player and slot 0 were hidden by cue 0x03 and come back here for area 15; cue 0x08 then
  // gives them their places.
  player_shown(true);
  show(w, 0, 0);
  move_to(15);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_07_set_actor_flags_and_request_scene, 0x8010599C)

i32 MainGate_cue_08_place_player_and_actor(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      // Sets the starting marks on frame 0: both stand at x 128, with slot 0 128 units further
      // along z than the player (1856 against 1728).
      pose_player(128, -1, 1728, 2048);
      pair(0, 1);
      place(w, 0, 128, 8, 1856, 3296);
      break;
    case 10:
      clip(128);
      pair(1, 11);
      break;
    case 25:
    // The second script alternates: 11 at frame 10, 1 at 25, 11 at 30 and 1 at 60. The first
    // script stays at 1 from frame 10.
    case 60: Stg_sequence_pair_select_second(1); break;
    case 30:
      clip(129);
      Stg_sequence_pair_select_second(11);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_08_place_player_and_actor, 0x80105A10)

i32 MainGate_cue_0A_clear_player_flag(Ps1Address w) {
  if (cue_frame(w) == 0) player_shown(false);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_0A_clear_player_flag, 0x80105BB0)

i32 MainGate_cue_0B_set_player_flag(Ps1Address w) {
  if (cue_frame(w) == 0) player_shown(true);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_0B_set_player_flag, 0x80105BE0)

i32 MainGate_cue_0C_select_player_sequences(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      clip(130);
      pair(0, 0);
      break;
    case 50:
      clip(131);
      pair(14, 12);
      break;
    case 190:
    // The first script is chosen at 190 and chosen again at 350, with no change to the clip or the
    // second script.
    case 350: Stg_sequence_pair_select_first(15); break;
    case 500:
      clip(132);
      pair(3, 13);
      break;
    case 510:
    // From frame 500 the second script swaps between 13 and 3: 13 at 500, 3 at 510, 13 at 520, 3
    // at 542.
    case 542: Stg_sequence_pair_select_second(3); break;
    case 520: Stg_sequence_pair_select_second(13); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_0C_select_player_sequences, 0x80105C10)

i32 MainGate_cue_0D_select_timed_sequences(Ps1Address w) {
  switch (cue_frame(w)) {
    // Nothing is selected before frame 50, so the scripts and clip already set carry on until
    // then.
    case 50:
      clip(133);
      pair(22, 14);
      break;
    case 120:
      clip(134);
      pair(23, 20);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_0D_select_timed_sequences, 0x80105D30)

i32 MainGate_cue_0E_spawn_record(Ps1Address w) {
  if (cue_frame(w) == 0) Scene_spawn_record(0x80130610);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_0E_spawn_record, 0x80105DA0)

i32 MainGate_cue_0F_set_actor_flags_and_fade(Ps1Address w) {
  if (cue_frame(w) == 0) {
    player_shown(false);
    clip(48);
    hide(w, 12, 12);
    // Returns to area 13 with the same layer and fade type as cue 0x03, but shows the existing
    // slot 1 record where cue 0x03 spawned one.
    show(w, 1, 1);
    layer_on(3, true);
    move_to(13);
  }
  MainGate_draw_screen_fade(3);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_0F_set_actor_flags_and_fade, 0x80105DD8)

i32 MainGate_cue_10_set_actor_flags_and_fade(Ps1Address w) {
  if (cue_frame(w) == 0) {
    // Brings back the nine slots that cue 0x06 hid, then starts the type-2 ramp, whose first draw
    // falls on this same frame.
    show(w, 2, 10);
    restart_ramp(w);
  }
  ramp_out(w);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_10_set_actor_flags_and_fade, 0x80105E70)

i32 MainGate_cue_11_run_screen_fade(Ps1Address w) {
  // The restart lets the ramp run a second time; without it the step left at 1 by a finished ramp
  // would make ramp_out do nothing.
  if (cue_frame(w) == 0) restart_ramp(w);
  ramp_out(w);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_11_run_screen_fade, 0x80105F18)

i32 MainGate_cue_12_clear_actor_flags_and_request_event(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  // The reverse of the swap made for area 13: slots 1 to 10 and layer 3 go off, and slot 11,
  // hidden since cue 0x07, is shown.
  hide(w, 1, 10);
  layer_on(3, false);
  show(w, 11, 11);
  move_to(12);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_12_clear_actor_flags_and_request_event, 0x80105F88)

// The second half loads behind a closed skip window (sub-step 1) and opens
// it again (sub-step 2) once its stream reads.
i32 MainGate_cue_14_replace_scene_actor(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    // The three release calls together cover slots 0 to 12 once each. Moving a slot to another
    // group would release its record through the wrong call.
    for (const u32 n : {0u, 2u, 3u, 10u, 11u, 12u}) free_slot(w, n, func_80031824);
    free_slot(w, 1, Pool_defer_classE0_free);
    for (u32 n = 4; n <= 9; ++n) free_slot(w, n, func_800318D8);
    auto& sw = ps1_rec<SceneWork>(w);
    // Clears the words before the spawn below, since free_slot leaves the old addresses in place
    // and later slot helpers would otherwise reach released records.
    for (u32 n = 0; n <= 12; ++n) sw.slots[n] = 0;
    if (const Ps1Address r = Scene_spawn_record(0x80130624)) {
      ps1_w8(r + kRecState, 2);
      // Start value of the turning field that slot_turn lowers by 8 a frame; 160 such steps take
      // 1280 to 0, the same number as the frame gate in step 2.
      ps1_store<i32>(r + 0x48, 1280);
    }
    layer_on_cleared(2);
    Cd_enqueue_2(0, 1, 0);
    // Skipping stays closed for the whole load; cue 0x15 opens it again on its frame 1.
    control_bit(w + kControl, kNoSkip, true);
    set_cue_step(w, 0);
    move_to(14);
    return 0;
  }
  slot_turn(w, 0, -8);
  switch (cue_step(w)) {
    case 0:
      if (f != 10) break;
      Cd_enqueue_6(kSecondPack);
      set_cue_step(w, 1);
      ps1_w8(w + kSub, 1);
      break;
    case 1:
      // Waits here for as long as the drive is busy, so the stream is not queued until the pack
      // request has finished.
      if (Cd_is_busy() == 0) set_cue_step(w, 2);
      break;
    case 2:
      // A minimum, not an exact frame: a quick load still waits for frame 160, and a slow one goes
      // on as soon as step 2 is reached.
      if (f < 160) break;
      Cd_enqueue_4_id(kSecondStream);
      set_cue_step(w, 3);
      break;
    case 3:
      if (Cd_is_reading() == 0) break;
      // A 16-bit write on purpose: its low byte sets the sub-step to 2 and its high byte clears
      // the cue step at +0x06. A byte write would leave the step at 3.
      ps1_w16(w + kSub, 2);
      func_8001F158();
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_14_replace_scene_actor, 0x80106018)

i32 MainGate_cue_15_reset_player_sequence(Ps1Address w) {
  switch (cue_frame(w)) {
    // The changeover is on frame 1, so frame 0 passes with the old record and layer 2 still in
    // place.
    case 1:
      control_bit(w + kControl, kNoSkip, false);
      free_slot(w, 0, Pool_defer_classE0_free);
      player_shown(true);
      pose_player(128, -1, 1600, 0);
      pair(4, 4);
      layer_on(2, false);
      clip(135);
      Scene_spawn_record(0x80130638);
      move_to(15);
      break;
    case 45: Stg_sequence_pair_select_second(15); break;
    case 55: Stg_sequence_pair_select_second(4); break;
    case 120: Stg_sequence_pair_select_first(16); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_15_reset_player_sequence, 0x80106278)

i32 MainGate_cue_16_select_player_sequences(Ps1Address w) {
  switch (cue_frame(w)) {
    // Second script 4 gives way to 15 at frame 45 and returns at 95, while the first script and
    // the clip change on frames of their own.
    case 0: pair(4, 4); break;
    case 30: Stg_sequence_pair_select_first(16); break;
    case 45: Stg_sequence_pair_select_second(15); break;
    case 70: clip(136); break;
    case 95: Stg_sequence_pair_select_second(4); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_16_select_player_sequences, 0x80106400)

i32 MainGate_cue_17_clear_player_flag(Ps1Address w) {
  if (cue_frame(w) == 0) player_shown(false);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_17_clear_player_flag, 0x801064A8)

i32 MainGate_cue_18_select_player_sequences(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      player_shown(true);
      pair(4, 4);
      break;
    case 120:
    case 310:
    // First script 16 is chosen at three separate frames; the second script stays at 4 until frame
    // 610.
    case 490: Stg_sequence_pair_select_first(16); break;
    case 610:
      clip(137);
      pair(17, 16);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_18_select_player_sequences, 0x801064D8)

i32 MainGate_cue_19_select_player_sequences(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0: pair(5, 5); break;
    case 15:
      clip(138);
      Stg_sequence_pair_select_first(18);
      break;
    // Replaces both scripts, so first script 18 from frame 15 is in force for only five frames.
    case 20: pair(12, 6); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_19_select_player_sequences, 0x8010658C)

i32 MainGate_cue_1B_spawn_two_actors(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  player_shown(false);
  hide(w, 0, 0);
  // The player and slot 0 are hidden, not released, because cue 0x1E shows both again.
  Scene_spawn_record(0x8013064C);
  Scene_spawn_record(0x80130660);
  move_to(16);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1B_spawn_two_actors, 0x80106628)

i32 MainGate_cue_1D_set_player_and_actor_flags(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  player_shown(false);
  hide(w, 0, 0);
  // Same set-up for area 16 as cue 0x1B, but slots 1 and 2 are shown again and nothing is spawned.
  show(w, 1, 2);
  move_to(16);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1D_set_player_and_actor_flags, 0x8010693C)

i32 MainGate_cue_1E_release_linked_actors(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      // The two slots use different release calls, so they cannot be folded into one loop over a
      // single call.
      free_slot(w, 1, Pool_defer_class40_free);
      ps1_rec<SceneWork>(w).slots[1] = 0;
      free_slot(w, 2, func_80031824);
      pair(6, 8);
      player_shown(true);
      clip(128);
      show(w, 0, 0);
      move_to(2);
      break;
    case 45:
    // The second script alternates between 17 and 8: 8 at frame 0, 17 at 45, 8 at 60, 17 at 75 and
    // 8 at 95.
    case 75: Stg_sequence_pair_select_second(17); break;
    case 60:
    case 95: Stg_sequence_pair_select_second(8); break;
    case 105: Stg_sequence_pair_select_first(19); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1E_release_linked_actors, 0x801069CC)

i32 MainGate_cue_1F_select_sequences_and_set_player_cue(Ps1Address w) {
  switch (cue_frame(w)) {
    case 1:
      pair(9, 9);
      clip(128);
      break;
    case 20: clip(140); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_1F_select_sequences_and_set_player_cue, 0x80106AFC)

i32 MainGate_cue_20_place_linked_actor(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  player_shown(false);
  show(w, 0, 0);
  // Stands slot 0 at height -193, the same base height that cue 0x22 adds its bob to.
  place(w, 0, 0, -193, 1568, 2048);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_20_place_linked_actor, 0x80106B50)

// From frame 169 the player and slot 0 walk off, 16 units a frame.
i32 MainGate_cue_21_move_player_and_actor(Ps1Address w) {
  switch (cue_frame(w)) {
    case 0:
      player_shown(true);
      pose_player(0, -193, 1600, 0);
      // Must be cleared here, as a step of 1 left from another cue would start the walk at once.
      set_cue_step(w, 0);
      break;
    case 11: clip(141); break;
    case 20: pair(20, 18); break;
    case 30: pair(10, 10); break;
    case 62: clip(142); break;
    case 80: Stg_sequence_pair_select_first(21); break;
    case 140: pair(21, 19); break;
    case 152: Stg_sequence_pair_select_second(10); break;
    case 164:
      clip(143);
      Stg_sequence_pair_select_first(11);
      break;
    case 169: set_cue_step(w, 1); break;
    default: break;
  }
  // Tested after the switch, so the first move falls on frame 169 itself: the player goes from z
  // 1600 to 1584 and slot 0 from 1568 to 1552, still 32 apart.
  if (cue_step(w) == 1) {
    player_pose_z(-16);
    slot_move(w, 0, 2, -16);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_21_move_player_and_actor, 0x80106BC8)

// The walk goes on with slot 0 bobbing; from frame 90 the closing fade (which
// cannot be cut) and the fall of the mixer's master setting.
i32 MainGate_cue_22_advance_player_and_actor(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 2) clip(1);
  // Fade, closed skipping and the first drop in volume all start on this frame; an equality test
  // keeps the fade task from being started twice.
  if (f == 90) {
    Fade_start_task(10);
    control_bit(w + kControl, kNoSkip, true);
  }
  if (f >= 90) lower_volume();
  // Outside the slot test, so the player walks on even if slot 0 is empty.
  player_pose_z(-16);
  if (const Ps1Address a = cue_slot(w, 0)) {
    slot_move(w, 0, 2, -16);
    // The height is worked out afresh from the table each frame and not added to the last one, so
    // the bob cannot drift. On frame 0 the index is -2 & 15 = 14. Both the whole and the 16.16
    // form are written to keep them equal.
    const i32 y = c_sub(ps1_load<i16>(kBobHeights + 2 * (c_sub(static_cast<i32>(f), 2) & 15)), 193);
    ps1_store<i16>(a + 0x16, c_s16(y));
    ps1_store<i32>(a + 0x20, c_sll(y, 16));
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_22_advance_player_and_actor, 0x80106E1C)

// ---- Rows that do nothing ----

i32 MainGate_step_finale_cue_01_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_finale_cue_01_idle, 0x8010578C)
i32 MainGate_step_finale_cue_02_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_finale_cue_02_idle, 0x80105794)
i32 MainGate_step_finale_cue_09_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_finale_cue_09_idle, 0x80105BA8)
i32 MainGate_step_finale_cue_13_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_finale_cue_13_idle, 0x80106010)
i32 MainGate_step_finale_cue_1A_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_finale_cue_1A_idle, 0x80106620)

}  // namespace st1a

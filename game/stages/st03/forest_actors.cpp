// Stage overlay 0x03: the forest's dialog and scene actors: the dialog lead
// and partner and the player-dialog actor of the forest talks, the two
// landing-site talkers, the north-forest actor that starts scene 31, the cued
// and footstep actors scenes drive through their spawn bytes, and the forest
// script actor whose states wait for the scenes' flag cues.
#include "game/stages/st03/forest.h"

namespace st03 {
namespace {

// Runs the forest's talking and scene-driven actors, one step per frame. The dialog actors share
// dialog_init and dialog_frame, and their step routines walk through numbered modes, opening
// messages and waiting for the window to close. Lead and partner take turns by watching byte 9 of
// the scene work. The landing talkers idle until the player selects them, then turn and listen.
// The script actor runs a state from a table each frame; its states wait on flag 1545 and only ask
// for clips, which the runner starts afterwards.
constexpr Ps1Address kScriptActorModes = 0x80117060, kScriptActorStates = 0x8011706C;
constexpr Ps1Address kNorthActorModes = 0x801170B8;
constexpr Ps1Address kScriptActorProbe = 0x80117084, kScriptActorAnims = 0x80117090;
constexpr Ps1Address kDialogActorAnims = 0x801170AC;
constexpr Ps1Address kScriptActorSpawn = 0x8011CA98;
constexpr Ps1Address kScriptWalkPoint = 0x801170A4, kScriptTurnPoint = 0x8011709C;
constexpr Ps1Address kPlayerDialogExit = 0x80100294;
constexpr u32 kRestartBit = 1;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
void clip(Ps1Address r, i32 n) { func_800322A8(r, n, 0); }
bool clip_ended(Ps1Address r) { return (rb(r, kAnimEnded) & 0x80) != 0; }
bool selected(Ps1Address r) { return ps1_r32(kPlayerRecordAddr + kPlayerSelected) == r; }
void clear_selection() { ps1_w32(kPlayerRecordAddr + kPlayerSelected, 0); }
void shadow(Ps1Address r) { func_8002C8CC(r, 48, 512, 0); }
void move_forward(Ps1Address r, i32 amount) { func_8002FEA4(r, amount, 0, 0); }
// The keyframe byte with bit 4 cleared at 7: the lead's footstep.
void lead_walk_sound(Ps1Address r) {
  // Keyframes 7 and 23 both pass, since 23 with bit 4 cleared is 7.
  if ((rb(r, kAnimKeyframe) & ~0x10) == 7) sound_at(268, r);
}
// The whole turn toward the player, its magnitude / 8, as the talkers' rate.
void rate_toward_player(Ps1Address r) {
  // The limit of 2048 is half a turn, so the whole difference comes back. A difference of -800
  // gives a rate of 100, about eight frames of turning; one below 8 gives 0.
  const i32 d = func_80031BEC(r + 0x14, kPlayerPosAddr, h16(r + kRecYaw), 2048);
  ps1_w16(r + kRecTurnRate, c_u16(c_sra(d < 0 ? c_neg(d) : d, 3)));
}
i32 turn_rate(Ps1Address r) { return h16(r + kRecTurnRate); }

// The dialog actors' shared set-up.
void dialog_init(Ps1Address r, i32 rate, i32 scale) {
  // Bit 1 of the first byte is the one dialog_frame tests before it draws the shadow.
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + 0x78, 0);
  scale_words(r, scale);
  settle_on_ground(r);
  ps1_w16(r + kRecTurnRate, c_u16(rate));
  ps1_w16(r + 0x6E, 0);
  ps1_w32(r + 0xB0, 0);
  clip(r, 0);
  wb(r, kRecState, 0);
}

// The dialog actors' frame: previous fields, the step, shadow, the clip.
void dialog_frame(Ps1Address r, i32 (*step)(Ps1Address)) {
  // This has to come before the step, which may move or turn the record.
  keep_previous(r);
  step(r);
  if (ps1_r8(r) & 2) shadow(r);
  // State 0 means a clip was just started: this frame leaves it at its first frame and sets the
  // state to 1, and later frames advance it. A step that starts a clip and wants that pause writes
  // state 0 after it.
  if (rb(r, kRecState) == 0)
    wb(r, kRecState, 1);
  else
    func_80032488(r);
}

}  // namespace

i32 St03_init_forest_dialog_lead(Ps1Address r) {
  // The scale of 538 is about 5% above the partner's 512, and the turn rate of 64 is half the
  // partner's.
  dialog_init(r, 64, 538);
  return 0;
}
i32 St03_init_forest_dialog_partner(Ps1Address r) {
  dialog_init(r, 128, 512);
  return 0;
}
i32 St03_init_dialog_actor_on_floor(Ps1Address r) {
  dialog_init(r, 128, 512);
  ps1_w32(r + 0x10, kDialogActorAnims);
  wb(r, kRecState, 0);
  wb(r, kRecStep, 0);
  return 0;
}

i32 St03_play_lead_walk_sound(Ps1Address r) {
  lead_walk_sound(r);
  return 0;
}

// The lead keeps its step in the mode byte and a countdown in +0x0A.
i32 Stg_step_forest_dialog_lead(Ps1Address r) {
  // The lead walks in, opens messages 177 and 178, then speaks only when byte 9 of the scene work
  // reaches 2 (message 180) and 4 (message 182). The partner answers at 3, 5 and 7. After its last
  // message the lead turns, walks off and frees itself.
  switch (rb(r, kRecMode)) {
    case 0:
      St03_init_forest_dialog_lead(r);
      clip(r, 1);
      wb(r, kRecMode, 1);
      wb(r, kRecState, 0);
      // Mode 1 moves before it counts, so 70 gives exactly 70 moves of 80, or 5600 in all.
      wb(r, kRecStep, 70);
      break;
    case 1:
      move_forward(r, 80);
      lead_walk_sound(r);
      wb(r, kRecStep, rb(r, kRecStep) - 1);
      if (rb(r, kRecStep) != 0) break;
      clip(r, 8);
      message(177);
      wb(r, kRecMode, 2);
      break;
    case 2:
      // The mode holds while the last message is still open, so the next one cannot replace it
      // early.
      if (window0_open()) break;
      clip(r, 8);
      message(178);
      wb(r, kRecMode, 3);
      break;
    case 3:
    case 5:
      if (window0_open()) break;
      func_8001F158();
      // Modes 3 and 5 share this wait, and adding one leads each to its own next cue: 3 to 4, 5 to
      // 6.
      wb(r, kRecMode, rb(r, kRecMode) + 1);
      break;
    case 4:
      if (sbyte(kSceneWorkAddr, 9) != 2) break;
      clip(r, 8);
      message(180);
      wb(r, kRecMode, 5);
      break;
    case 6:
      if (sbyte(kSceneWorkAddr, 9) != 4) break;
      clip(r, 8);
      message(182);
      wb(r, kRecMode, 7);
      break;
    case 7:
      if (window0_open()) break;
      clip(r, 1);
      wb(r, kRecMode, 8);
      wb(r, kRecStep, 60);
      break;
    case 8: {
      // Turns toward yaw 2100 by at most the lead's rate each frame. When no turn is left, control
      // falls into mode 9, so the walk begins in that same frame. The countdown of 60 set in mode
      // 7 is not touched while turning.
      const i32 d = func_80031D5C(2100, h16(r + kRecYaw), turn_rate(r));
      ps1_w16(r + kRecYaw, c_u16(c_angle(c_add(h16(r + kRecYaw), d))));
      if (d != 0) break;
      wb(r, kRecMode, 9);
      [[fallthrough]];
    }
    case 9:
      move_forward(r, 80);
      lead_walk_sound(r);
      wb(r, kRecStep, rb(r, kRecStep) - 1);
      if (rb(r, kRecStep) != 0) break;
      func_8001F158();
      wb(r, kRecMode, 10);
      break;
    case 10:
      free_actor(r);
      break;
    default:
      break;
  }
  contact(r, 1);
  return 0;
}

i32 Stg_step_forest_dialog_partner(Ps1Address r) {
  // With a limit of 2048, half a turn, the partner faces the point in a single frame instead of
  // turning gradually.
  auto turn_fully_to = [r](Ps1Address point) {
    ps1_w16(r + kRecYaw, c_u16(c_add(h16(r + kRecYaw), func_80031BEC(r + 0x14, point, h16(r + kRecYaw), 2048))));
  };
  switch (rb(r, kRecMode)) {
    case 0:
      St03_init_forest_dialog_partner(r);
      wb(r, kRecMode, 1);
      // If scene slot 0 holds no record, the partner keeps the yaw it was spawned with.
      if (const Ps1Address s0 = scene_slot_word(0)) turn_fully_to(s0 + 0x14);
      break;
    case 1:
    case 6:
      // One body serves two cues: mode 1 waits for 3 and opens message 181, mode 6 waits for 7 and
      // opens message 185.
      if (sbyte(kSceneWorkAddr, 9) != (rb(r, kRecMode) == 1 ? 3 : 7)) break;
      clip(r, 8);
      message(rb(r, kRecMode) == 1 ? 181 : 185);
      wb(r, kRecMode, rb(r, kRecMode) + 1);
      break;
    case 2:
    case 5:
    case 7:
      if (window0_open()) break;
      func_8001F158();
      wb(r, kRecMode, rb(r, kRecMode) + 1);
      break;
    case 3:
      if (sbyte(kSceneWorkAddr, 9) != 5) break;
      turn_fully_to(kPlayerPosAddr);
      wb(r, kRecMode, 4);
      break;
    case 4:
      clip(r, 8);
      message(183);
      wb(r, kRecMode, 5);
      break;
    case 8:
      // end_scene clears this byte, so the partner holds here until the scene is over.
      if (ps1_r8(kSceneWorkAddr) != 0) break;
      // It starts over as its routine-set-0 form with parameter 92.
      wb(r, kRecSlot, 0);
      for (const auto& [off, v] : {std::pair<u32, i32>{8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 92}, {13, 0}, {14, 0},
                                    {15, 0}})
        wb(r, off, v);
      break;
    default:
      break;
  }
  contact(r, 1);
  return 0;
}

i32 Stg_player_dialog_step(Ps1Address r) {
  // The mode is read once, so the s + 1 writes below advance from the mode the frame began with.
  const u8 s = rb(r, kRecMode);
  // After being selected and turning to the player, the actor goes through modes 3 to 12 in pairs:
  // an odd mode opens a message (13 to 17 in order) and the even mode after it waits for the
  // window to close. Modes 13 and 14 turn it to the exit point and walk it away.
  switch (s) {
    case 0:
      St03_init_dialog_actor_on_floor(r);
      wb(r, kRecMode, 1);
      break;
    case 1:
      if (!selected(r)) break;
      // Clearing the word uses up the selection, so it is not taken again on a later frame.
      clear_selection();
      set_area_step(4);
      wb(r, kRecMode, 2);
      wb(r, kRecStep, 5);
      break;
    case 2:
      // The count of 5 holds the actor for five frames; turning starts on the sixth.
      if (rb(r, kRecStep) != 0) {
        wb(r, kRecStep, rb(r, kRecStep) - 1);
        break;
      }
      if (turn_toward(r, kPlayerPosAddr, turn_rate(r)) == 0) wb(r, kRecMode, 3);
      break;
    case 3:
    case 7:
    case 11:
      message(s == 3 ? 13 : s == 7 ? 15 : 17);
      clip(r, 8);
      wb(r, kRecState, 0);
      wb(r, kRecMode, s + 1);
      break;
    case 5:
    case 9:
      message(s == 5 ? 14 : 16);
      wb(r, kRecMode, s + 1);
      break;
    case 4:
    case 10:
    case 12:
      if (window0_open()) break;
      func_8001F158();
      wb(r, kRecMode, s + 1);
      break;
    case 6:
    case 8:
      // Unlike modes 4, 10 and 12, these two go on without calling func_8001F158.
      if (!window0_open()) wb(r, kRecMode, s + 1);
      break;
    case 13:
      if (turn_toward(r, kPlayerDialogExit, turn_rate(r)) != 0) break;
      clip(r, 1);
      wb(r, kRecState, 0);
      wb(r, kRecMode, 14);
      break;
    case 14:
      if (flag(26)) break;
      move_forward(r, 80);
      if (rb(r, kAnimEvent) != 0) sound_at(273, r);
      break;
    default:
      break;
  }
  // Flag 26 removes the actor whatever mode it is in, even in the middle of the talk.
  if (flag(26)) free_actor(r);
  contact(r, 1);
  return 0;
}

i32 St03_forest_dialog_lead_frame_update(Ps1Address r) {
  dialog_frame(r, &Stg_step_forest_dialog_lead);
  return 0;
}
i32 St03_forest_dialog_partner_frame_update(Ps1Address r) {
  dialog_frame(r, &Stg_step_forest_dialog_partner);
  return 0;
}
i32 St03_player_dialog_frame_update(Ps1Address r) {
  dialog_frame(r, &Stg_player_dialog_step);
  return 0;
}

// ---- the landing-site talkers ----
namespace {
// Selected: flag 1540, the listening step, the turn rate toward the player.
void take_selection(Ps1Address r, i32 next) {
  func_8001DA8C(1540);
  wb(r, kRecStep, next);
  wb(r, kRecSubStep, 16);
  clip(r, 0);
  clear_selection();
  // The rate is worked out once, here, and listen uses it every frame. Working it out again each
  // frame would shrink it as the turn closed, and the actor would slow down before facing the
  // player.
  rate_toward_player(r);
  ps1_w16(r + kRecSpeed, 0);
  ps1_w16(r + 0x48, 0);
}
// Turning toward the player, talking while the talk flag is up.
void listen(Ps1Address r, u32 at) {
  turn_toward(r, kPlayerPosAddr, turn_rate(r));
  // The step at is the quiet one and at + 1 the talking one. Clip 8 plays to its end even if the
  // talk flag drops, then clip 0 returns; if the flag is still up, clip 8 starts again on the next
  // frame.
  if (rb(r, kRecStep) == at) {
    if (talk_flag()) {
      wb(r, kRecStep, at + 1);
      clip(r, 8);
    }
  } else if (clip_ended(r)) {
    wb(r, kRecStep, at);
    clip(r, 0);
  }
}
}  // namespace

i32 Stg_step_pirell_dialog(Ps1Address r) {
  // Steps 0 and 1 swap between clips 0 and 8 with the talk flag before any selection. Step 2 takes
  // the selection, and 3 and 4 listen. Steps from 2 up return early, so the selection test below
  // runs only for 0 and 1.
  switch (rb(r, kRecStep)) {
    case 0:
      if (talk_flag()) {
        clip(r, 8);
        wb(r, kRecStep, 1);
      }
      break;
    case 1:
      if (clip_ended(r)) {
        wb(r, kRecStep, 0);
        clip(r, 0);
      }
      break;
    case 2:
      take_selection(r, 3);
      return 0;
    case 3:
    case 4:
      listen(r, 3);
      return 0;
    default:
      return 0;
  }
  // A selection in the frame the talk bit shows clip 8 is taken too.
  if (selected(r)) {
    clear_selection();
    // This overrides a step written earlier in the same frame; take_selection then runs on the
    // next frame and puts clip 0 back.
    wb(r, kRecStep, 2);
  }
  return 0;
}

i32 Stg_step_landing_skeldane_dialog(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0:
      // Here a selection is taken in the frame it is seen, with no step in between, and before it
      // the actor does not react to the talk flag.
      if (selected(r)) take_selection(r, 1);
      break;
    case 1:
    case 2:
      listen(r, 1);
      break;
    default:
      break;
  }
  return 0;
}

// ---- the north-forest scene actor ----
i32 St03_dispatch_north_forest_scene_actor(Ps1Address r) {
  return stg::call({kNorthActorModes, 1}, rb(r, kRecMode), r, "north-forest actor mode table");
}

i32 Stg_init_fixed_position_object(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  scale_words(r, 512);
  // Written before func_8002F9C4 below, which is handed the address of this byte.
  wb(r, kRecSubtype, 1);
  ps1_w16(r + kRecTurnRate, 0);
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x44 + i, 0);
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x70 + i, 0);
  const i16 angles[4] = {0, 2048, 0, 0};
  for (u32 i = 0; i < 4; ++i) {
    ps1_w16(r + 0x54 + 2 * i, c_u16(angles[i]));
    // Current and previous angles start equal, with yaw 2048, half a turn.
    ps1_w16(r + 0x5C + 2 * i, c_u16(angles[i]));
  }
  const i32 at[3] = {-2496, -1, -21111};
  for (u32 i = 0; i < 3; ++i) {
    ps1_w16(r + 0x14 + 2 * i, c_u16(at[i]));
    // The 16.16 copy must match the halfword: -2496 becomes -163577856. The previous copy at +0x34
    // gets the same value, so the record starts with no movement between the two.
    ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    ps1_w32(r + 0x34 + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
  }
  func_8002F9C4(r, r + kRecSubtype);
  clip(r, 0);
  wb(r, kRecMode, 1);
  return 0;
}

i32 St03_trigger_north_forest_scene(Ps1Address r) {
  // The line is crossed 292 units short of the actor, which its set-up places at z -21111.
  if (h16(kPlayerPosAddr + 4) < -20819) {
    Scene_start_transition(31);
    wb(r, kRecMode, 2);
  }
  func_80032488(r);
  shadow(r);
  contact(r, 1);
  return 0;
}

i32 Stg_step_forest_actor_footsteps(Ps1Address r) {
  const i32 speed = h16(r + kRecSpeed);
  if (speed != 0) {
    // The sound comes every eighth frame by the global frame counter, not by the clip, so it does
    // not follow the keyframes.
    if ((frame_counter() & 7) == 0) sound_at(269, r);
    move_forward(r, speed);
    settle_on_ground(r);
  } else {
    // The contact request is made only while standing still; a moving actor follows the ground
    // instead.
    contact(r, 1);
  }
  clip_request_or_advance(r);
  shadow(r);
  return 0;
}

// ---- the cued actor ----
i32 Stg_step_forest_cued_actor(Ps1Address r) {
  if (rb(r, kRecMode) == 0) {
    ps1_w8(r, c_u8(ps1_r8(r) | 2));
    func_8002F9C4(r, 0);
    scale_words(r, 538);
    ps1_w16(r + 0x50, 0);
    ps1_w32(r + 0x78, 0);
    ps1_w32(r + 0x10, 0);
    for (const u32 off : {0x44u, 0x48u, 0x4Cu}) ps1_w16(r + off, 0);
    // The first clip comes from the spawn byte at +0x0E. The request byte is cleared below because
    // the clip is already started; left set, it would start again on the next frame.
    clip(r, rb(r, 0x0E));
    wb(r, kRecMode, 1);
    wb(r, 0x0D, 0);
  } else if (rb(r, kRecMode) == 1) {
    // A speed of 0 skips both sound and movement. This actor is never settled on the ground here,
    // so its height stays as it was set.
    if (const i32 speed = h16(r + kRecSpeed)) {
      if ((frame_counter() & 7) == 0) sound_at(267, r);
      move_forward(r, speed);
    }
    clip_request_or_advance(r);
    shadow(r);
  }
  return 0;
}

// ---- the forest script actor ----
i32 St03_dispatch_forest_script_actor(Ps1Address r) {
  return stg::call({kScriptActorModes, 1}, rb(r, kRecMode), r, "forest script actor mode table");
}

i32 Stg_init_forest_script_actor(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  func_8002F9C4(r, 0);
  // The spawn position is saved at a fixed address, not in the record, and is the base of the
  // rotated offset worked out below.
  for (u32 i = 0; i < 16; i += 4) ps1_w32(kScriptActorSpawn + i, ps1_r32(r + 0x1C + i));
  ps1_w16(r + 0x34C, 0);
  scale_words(r, 471);
  ps1_w16(r + 0x348, 0);
  Position_add_rotated_offset(r + 0x354, kScriptActorSpawn, h16(r + kRecYaw), 256, 0, 0);
  ps1_w32(r + 0xB0, 0x00800080);
  ps1_w16(r + 0x6E, 128);
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x44 + i, 0);
  ps1_w32(r + 0x54, 0);
  ps1_w16(r + 0x58, 0);
  ps1_w32(r + 0x78, kScriptActorProbe);
  ps1_w32(r + 0x10, kScriptActorAnims);
  // Subtypes 0 to 4 start in states 0, 2, 3, 4 and 5, so no subtype starts in state 1. A larger
  // subtype leaves mode and state as they were.
  static constexpr u8 kFirstState[5] = {0, 2, 3, 4, 5};
  const u8 sub = rb(r, kRecSubtype);
  if (sub <= 4) {
    wb(r, kRecMode, 1);
    wb(r, kRecState, kFirstState[sub]);
  }
  if (sub == 2)
    func_800322A8(r, 16, 29);
  else
    clip(r, 0);
  // The first frame runs at once, so the chosen state acts in the frame of the set-up.
  return St03_forest_script_actor_run(r);
}

i32 St03_forest_script_actor_run(Ps1Address r) {
  keep_running_clip(r);
  ps1_w16(r + 0x15E, 0x4210);
  ps1_w16(r + 0x34A, c_u16(psyq_rand()));
  stg::call({kScriptActorStates, 1}, rb(r, kRecState), r, "forest script actor state table");
  // Tested after the state has run, so a restart wins over any step the state just wrote. The bit
  // is cleared here, so one request gives one restart.
  if (ps1_r16(r + 0x348) & kRestartBit) {
    wb(r, kRecState, 0);
    wb(r, kRecStep, 0);
    wb(r, kRecSubStep, 0);
    ps1_w16(r + 0x348, c_u16(ps1_r16(r + 0x348) & ~kRestartBit));
  }
  wanted_clip_or_advance(r);
  if (ps1_r8(r) & 2) shadow(r);
  contact(r, 1);
  return 0;
}

i32 St03_defer_record_3C0_free_A8D4(Ps1Address r) {
  // The record is released at once; nothing is put off here.
  free_actor(r);
  return 0;
}

namespace {
// On flag 1545: clear it; true when it was set.
bool on_cue() {
  if (!flag(1545)) return false;
  // The flag is cleared as it is read, so one cue moves the script by one step. Without this,
  // several waiting steps would pass on a single cue.
  Sce_flag_clear(1545);
  return true;
}
// Only the wanted byte changes; the runner starts the clip later in the same frame. Asking for the
// clip already running does not restart it.
void want(Ps1Address r, i32 clip) { wb(r, kAnimWanted, clip); }
}  // namespace

i32 Stg_forest_script_wait_for_anim_cue(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    want(r, 0);
    wb(r, kRecStep, 1);
  } else if (rb(r, kRecStep) == 1 && on_cue()) {
    want(r, 16);
    wb(r, kRecStep, 2);
  }
  return 0;
}

i32 Stg_forest_script_turn_on_cue(Ps1Address r) {
  // Three separate cues drive this state, at steps 1, 3 and 4. Step 2 waits for clip 20 to end,
  // and step 5 turns before calling func_8001DA8C.
  switch (rb(r, kRecStep)) {
    case 0: wb(r, kRecStep, 1); break;
    case 1:
      if (!on_cue()) break;
      want(r, 20);
      ps1_w16(r + 0x34C, 70);
      wb(r, kRecStep, 2);
      break;
    case 2:
      if (!clip_ended(r)) break;
      want(r, 21);
      wb(r, kRecStep, 3);
      break;
    case 3:
      if (!on_cue()) break;
      want(r, 17);
      // The yaw is set outright, so the actor faces half a turn in one frame; only step 5 turns
      // gradually.
      ps1_w16(r + kRecYaw, 2048);
      wb(r, kRecStep, 4);
      break;
    case 4:
      if (!on_cue()) break;
      want(r, 1);
      wb(r, kRecStep, 5);
      break;
    case 5:
      // At most 64 is turned per frame, so a quarter turn of 1024 takes 16 frames.
      if (turn_toward(r, kScriptTurnPoint, 64) != 0) break;
      func_8001DA8C(1543);
      want(r, 17);
      wb(r, kRecStep, 6);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_forest_script_walk_on_cue(Ps1Address r) {
  switch (rb(r, kRecStep)) {
    case 0: wb(r, kRecStep, 1); break;
    case 1:
      if (!on_cue()) break;
      want(r, 2);
      ps1_w16(r + 0x34C, 90);
      wb(r, kRecStep, 2);
      break;
    case 2:
      turn_toward(r, kScriptWalkPoint, 80);
      move_forward(r, 320);
      func_8004B414(r);
      // Arrival is tested after the move, on the new position. Step 3 has no case, so the walking
      // stops there while clip 2 stays the wanted one.
      if (arrived(r, kScriptWalkPoint)) {
        func_8001DA8C(1543);
        wb(r, kRecStep, 3);
      }
      if (rb(r, kAnimEvent) == 1) sound_at(267, r);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace st03

// Binds the routines above to overlay 0x03 by name; the helpers in the unnamed namespaces are
// called only from this code and have no entry.
PC_R4_OVL(st03, St03_init_forest_dialog_lead, PLACEHOLDER)
PC_R4_OVL(st03, St03_init_forest_dialog_partner, PLACEHOLDER)
PC_R4_OVL(st03, St03_init_dialog_actor_on_floor, PLACEHOLDER)
PC_R4_OVL(st03, St03_play_lead_walk_sound, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_dialog_lead, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_dialog_partner, PLACEHOLDER)
PC_R4_OVL(st03, Stg_player_dialog_step, PLACEHOLDER)
PC_R4_OVL(st03, St03_forest_dialog_lead_frame_update, PLACEHOLDER)
PC_R4_OVL(st03, St03_forest_dialog_partner_frame_update, PLACEHOLDER)
PC_R4_OVL(st03, St03_player_dialog_frame_update, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_pirell_dialog, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_landing_skeldane_dialog, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_north_forest_scene_actor, PLACEHOLDER)
PC_R4_OVL(st03, Stg_init_fixed_position_object, PLACEHOLDER)
PC_R4_OVL(st03, St03_trigger_north_forest_scene, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_actor_footsteps, PLACEHOLDER)
PC_R4_OVL(st03, Stg_step_forest_cued_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_dispatch_forest_script_actor, PLACEHOLDER)
PC_R4_OVL(st03, Stg_init_forest_script_actor, PLACEHOLDER)
PC_R4_OVL(st03, St03_forest_script_actor_run, PLACEHOLDER)
PC_R4_OVL(st03, St03_defer_record_3C0_free_A8D4, PLACEHOLDER)
PC_R4_OVL(st03, Stg_forest_script_wait_for_anim_cue, PLACEHOLDER)
PC_R4_OVL(st03, Stg_forest_script_turn_on_cue, PLACEHOLDER)
PC_R4_OVL(st03, Stg_forest_script_walk_on_cue, PLACEHOLDER)

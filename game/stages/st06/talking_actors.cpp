// Stage overlay 0x06: the city hall's talking actors: the scene actors'
// common set-up and motion, the actors that play a scene's conversation by
// its cue numbers or ask a scene's question, the selectable talk NPCs and
// talkers, and the contribution desk, where the player pays into six funds or
// makes the fixed donation of 1,500.
#include <cstdlib>

#include "game/stages/st06/city_hall.h"

namespace st06 {
namespace {

// Runs the city hall's people frame by frame, each as a record whose mode byte selects the step to
// run. Dispatchers call through stage tables by mode or subtype, and the step itself moves the
// mode on. A talk goes from set-up to waiting for the player, turning, a message, and the return
// of camera and player, then back to waiting. The contribution desk also keeps its menu position
// in the state byte, while scene actors follow the sub-cue byte of the shared scene work and reset
// their record once the scene is over.
constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr Ps1Address kGroundedRow = 0x8012518C, kTalkNpc14Row = 0x801251F8;
constexpr Ps1Address kModeActorsBySubtype = 0x801251E4, kTalkNpc14BySubtype = 0x801251F0;
constexpr Ps1Address kTalkNpc14Camera = 0x8012BA40;
// Link 3 in talker_rows.cpp has this address as its target yaw.
constexpr Ps1Address kDeskTargetYaw = 0x8012BA38;
constexpr Ps1Address kEnteredAmount = 0x800987E0;
constexpr u32 kTalkClip = 8;

u8 mode_of(Ps1Address r) { return ps1_r8(r + kRecMode); }
void set_mode(Ps1Address r, i32 m) { ps1_w8(r + kRecMode, c_u8(m)); }
void next_mode(Ps1Address r) { set_mode(r, mode_of(r) + 1); }
void start_clip(Ps1Address r, i32 clip) { func_800322A8(r, clip, 0); }
bool camera_moving() { return func_8003A13C() == 1; }
// The top bit of the status word says that text is still running, and answer() takes the low byte
// of the same word. Check that the text has ended before using the answer.
bool text_active() { return (ps1_r32(kTextStatusWord) & 0x80000000u) != 0; }
u8 answer() { return c_u8(static_cast<i32>(ps1_r32(kTextStatusWord))); }
void contact(Ps1Address r, i32 type) { func_80051B68(r, type, -1, 0); }
void scale_512(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + 0x158 + 2 * a, 512);
  ps1_w16(r + 0x15E, 0x4210);
}
// The height is kept twice, as a halfword and as 16.16 fixed point, and both must agree. A floor
// at -3 gives 0xFFFD at +0x16 and 0xFFFD0000 at +0x20.
void on_ground(Ps1Address r) {
  const i32 y = func_80048E6C(r);
  ps1_w16(r + 0x16, c_u16(y));
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
}
// Call this before the frame's movement, or the copies hold the new pose instead of the last one.
// It also overwrites +0x5E, where init_pose keeps the heading that the desk turns back to.
void keep_previous(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}
// One step toward the player at the record's turn rate: the step.
i32 turn_to_player(Ps1Address r) {
  // The step is applied before it is returned, so the frame that completes a turn still returns
  // non-zero. Callers that wait for 0 go on one frame later.
  const i32 s = func_80031BEC(r + 0x14, kPlayerPos, h16(r + kRecYaw), h16(r + kRecTurnRate));
  ps1_w16(r + kRecYaw, c_u16(c_angle(c_add(h16(r + kRecYaw), s))));
  return s;
}
// One step toward a heading at the turn rate: the step.
i32 turn_to(Ps1Address r, i32 heading) {
  const i32 s = func_80031D5C(heading, h16(r + kRecYaw), h16(r + kRecTurnRate));
  ps1_w16(r + kRecYaw, c_u16(c_angle(c_add(h16(r + kRecYaw), s))));
  return s;
}
// The pending clip (+0x0D) started, else the clip goes on.
void pending_clip_or_advance(Ps1Address r) {
  // The flag is cleared with the start, so a request starts its clip once; left set, it would
  // restart the clip every frame and never let it advance.
  if (ps1_r8(r + kRecClipStart) != 0) {
    start_clip(r, ps1_r8(r + kRecClip));
    ps1_w8(r + kRecClipStart, 0);
  } else {
    func_80032488(r);
  }
}
// The wanted clip +0xAC started when it is not the playing one, else advanced.
void wanted_clip_or_advance(Ps1Address r) {
  // This only compares the two bytes. talk_npc_frame copies wanted to running afterwards, which
  // stops the same clip from starting again.
  if (ps1_r8(r + kAnimWanted) != ps1_r8(r + kAnimRunning))
    start_clip(r, ps1_r8(r + kAnimWanted));
  else
    func_80032488(r);
}
i32 dispatch_by_mode(Ps1Address r, Ps1Address table, const char* what) {
  // The mode is read once for the call, so a step that changes it takes effect on the next frame.
  return stg::call({table, 1}, mode_of(r), r, what);
}

// The talk NPC cycle of messages 48 and 14: set-up, selection, turn and
// message, the camera back, the player back.
template <typename Setup, typename Wait>
void talk_cycle(Ps1Address r, Setup setup, Wait wait, i32 msg, void (*clip)(Ps1Address), u8 control) {
  // Modes run 0, 1, 2, 3, 4 and then back to 1, so set-up happens once and later talks begin at
  // the wait. The control argument must be the bit that the wait routine set, or the player stays
  // held.
  switch (mode_of(r)) {
    case 0:
      setup(r);
      set_mode(r, 1);
      break;
    case 1:
      if (wait(r) == 1) set_mode(r, 2);
      break;
    case 2:
      // The turn is tested first so that the actor keeps turning while the camera moves; with the
      // tests swapped, it would stand still until the camera stopped.
      if (turn_to_player(r) == 0 && !camera_moving()) {
        message(msg);
        // The clip step is passed in because some actors start the clip directly, while the 13 and
        // 14 families only write the wanted byte and leave the start to talk_npc_frame.
        clip(r);
        ps1_w8(r + kRecState, 0);
        set_mode(r, 3);
      }
      break;
    case 3:
      if (!window0_open()) {
        Camera_move_end_scene_restore();
        set_mode(r, 4);
      }
      break;
    case 4:
      // The player is handed back only when the camera has finished its return.
      if (!camera_moving()) {
        player_control_clear(control);
        show_player();
        set_mode(r, 1);
      }
      break;
    default: break;
  }
}

// A contribution fund: where its total lies, its target and what else keeps it open.
struct Fund {
  u32 total;  // GameStateBlock offset
  u32 option_flag;
  i32 node_stage, node;  // node -1: no node
  u32 level;             // GameStateBlock level byte offset; 0: a fixed target
  u32 target;            // the fixed target, or the amount per level
};
// Order matters: menu answer a selects row a, message 108 + a and state 2 + a. Moving a row would
// pay into the wrong fund.
constexpr Fund kFunds[6] = {
    {0x28, 573, 6, 517, 0, 500}, {0x2C, 574, 6, 252, 0, 200}, {0x30, 575, 6, 288, 0, 250},
    {0x34, 576, 5, 38, 0, 200},  {0x3C, 577, 0, -1, 0x67, 180}, {0x38, 578, 0, -1, 0x66, 150},
};
u32 fund_target(const Fund& f) {
  // Level offset 0 marks a fixed target, so it can't be used as a real offset. For the fund at
  // 0x3C, a level byte of 3 gives 3 * 180 = 540; level 0 gives a target of 0, which an empty fund
  // already meets.
  return f.level ? c_mul(static_cast<i32>(ps1_r8(kGameStateBlockAddr + f.level)), static_cast<i32>(f.target))
                 : f.target;
}
u32 fund_total(const Fund& f) { return ps1_r32(kGameStateBlockAddr + f.total); }
bool fund_open(const Fund& f) {
  // A fund closes when its total equals the target exactly, or earlier if its node's choice is 3.
  // The last two funds have no node, so only the total counts for them.
  if (fund_total(f) == fund_target(f)) return false;
  return f.node < 0 || Stage_choice_get_for_stage(f.node_stage, f.node) != 3;
}
// The subtraction is unsigned and relies on the total not being above the target.
u32 fund_open_amount(const Fund& f) { return fund_target(f) - fund_total(f); }

// "End": state 255 with the talking clip.
void end_talk(Ps1Address r) {
  // State 255 lets the last message finish; the next desk step with no text active then returns
  // the camera.
  ps1_w8(r + kRecState, 255);
  start_clip(r, kTalkClip);
}
void say_and_end(Ps1Address r, i32 n) {
  message(n);
  end_talk(r);
}
void talk_to_state(Ps1Address r, i32 n, u8 state) {
  message(n);
  ps1_w8(r + kRecState, state);
  start_clip(r, kTalkClip);
}
void pay_menu(Ps1Address r) {
  // Asks about a single unit, so a player with nothing to give hears message 104 and never reaches
  // the fund list.
  if (Game_krenn_cannot_pay(-1) == -1)
    say_and_end(r, 104);
  else
    talk_to_state(r, 88, 1);
}
void donation_offer(Ps1Address r) {
  // The price is set before message 103 is posted, and state 9 then reads the yes or no.
  Moji_set_price(1500);
  talk_to_state(r, 103, 9);
}
// The opening pair's second message while flag 562 is set and the donation not yet made.
i32 opening(i32 first) { return flag(562) && !flag(563) ? first + 1 : first; }

}  // namespace

i32 St06_dispatch_moving_interaction_actor_5130(Ps1Address r) {
  return dispatch_by_mode(r, 0x80125130, "city hall moving actor modes");
}
i32 St06_dispatch_facing_talker_513C(Ps1Address r) { return dispatch_by_mode(r, 0x8012513C, "city hall talker modes"); }
i32 St06_dispatch_moving_interaction_actor_5198(Ps1Address r) {
  return dispatch_by_mode(r, 0x80125198, "city hall moving actor modes");
}
i32 St06_dispatch_facing_talker_51A4(Ps1Address r) { return dispatch_by_mode(r, 0x801251A4, "city hall talker modes"); }
i32 St06_dispatch_city_hall_contribution_dialogue(Ps1Address r) {
  return dispatch_by_mode(r, 0x801251CC, "contribution desk modes");
}

namespace {
// The scene actors' and talkers' set-up: model, motion fields, previous
// position, clip +0x0E started; the data row word and scale differ.
i32 init_pose(Ps1Address r, Ps1Address row, i32 scale) {
  // Bit 2 is what the frame routines test before they call func_8002C8CC, so an actor without it
  // skips that call.
  ps1_w8(r, ps1_r8(r) | 2);
  func_8002F9C4(r, 0);
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + 0x158 + 2 * a, c_u16(scale));
  ps1_w16(r + 0x15E, 0x4210);
  for (u32 off : {0x10u, 0x44u, 0x48u, 0x4Cu, 0x50u, 0x58u, 0x60u, 0x78u}) ps1_w32(r + off, 0);
  ps1_w16(r + 0x54, 0);
  // Must follow the loop above, which also clears +0x10.
  ps1_w32(r + 0x10, row);
  ps1_w8(r + kRecState, 0);
  ps1_w16(r + kRecTurnRate, 128);
  // Each axis is written as a halfword and as 16.16, for both the current and the previous
  // position, so the first frame shows no movement from stale data.
  for (u32 a = 0; a < 3; ++a) {
    const i16 v = h16(r + 0x14 + 2 * a);
    ps1_w16(r + 0x2C + 2 * a, c_u16(v));
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
    ps1_w32(r + 0x34 + 4 * a, static_cast<u32>(c_sll(v, 16)));
  }
  ps1_w16(r + 0x5C, 0);
  // Saves the heading from before any talk; the contribution desk turns back to it when it closes.
  ps1_w16(r + 0x5E, ps1_r16(r + kRecYaw));
  start_clip(r, ps1_r8(r + kRecClip));
  next_mode(r);
  // The clip has just been started, so a pending request is dropped to keep the next frame from
  // starting it a second time.
  ps1_w8(r + kRecClipStart, 0);
  return 0;
}
}  // namespace

i32 St06_init_interaction_actor_pose(Ps1Address r) { return init_pose(r, 0, 512); }
i32 St06_init_actor_pose_and_anim_f0E(Ps1Address r) { return init_pose(r, 0, 512); }
i32 St06_talker_init_53D0(Ps1Address r) { return init_pose(r, 0x801253F8, 512); }
// The two talk NPCs of this table are set up at scale 471, slightly smaller than the 512 used by
// the other callers.
i32 St06_init_moving_talk_npc(Ps1Address r) { return init_pose(r, 0x80125440, 471); }
i32 St06_init_facing_talk_npc(Ps1Address r) { return init_pose(r, 0x80125440, 471); }

i32 Stg_move_forward_and_animate_a(Ps1Address r) {
  // Variants b to e call this function, so a change here alters all five.
  func_8002FEA4(r, h16(r + kRecSpeed), 0, 0);
  pending_clip_or_advance(r);
  return 0;
}
i32 Stg_move_forward_and_animate_b(Ps1Address r) { return Stg_move_forward_and_animate_a(r); }
i32 Stg_move_forward_and_animate_c(Ps1Address r) { return Stg_move_forward_and_animate_a(r); }
i32 Stg_move_forward_and_animate_d(Ps1Address r) { return Stg_move_forward_and_animate_a(r); }
i32 Stg_move_forward_and_animate_e(Ps1Address r) { return Stg_move_forward_and_animate_a(r); }

i32 Stg_step_actor_motion_snapshot(Ps1Address r) {
  // The first call only sets the actor up and returns; copying the pose and advancing the clip
  // begin on the second.
  if (mode_of(r) == 0) {
    ps1_w8(r, ps1_r8(r) | 2);
    Table_lookup_entry_alt(r, 0);
    scale_512(r);
    start_clip(r, 0);
    set_mode(r, 1);
    return 0;
  }
  keep_previous(r);
  func_80032488(r);
  return 0;
}

namespace {
// An actor standing on the floor with a yaw and data row of its own.
void init_on_floor(Ps1Address r, i32 yaw, Ps1Address row) {
  ps1_w32(r + 0x58, 0);
  ps1_w16(r + kRecTurnRate, 128);
  ps1_w16(r + 0x54, 0);
  ps1_w16(r + kRecYaw, c_u16(yaw));
  ps1_w8(r, ps1_r8(r) | 2);
  ps1_w32(r + 0x44, 0);
  ps1_w32(r + 0x48, 0);
  func_8002F9C4(r, 0);
  ps1_w32(r + 0x78, 0);
  scale_512(r);
  on_ground(r);
  ps1_w32(r + 0xB0, 0);
  ps1_w16(r + 0x6E, 0);
  ps1_w32(r + 0x10, row);
  start_clip(r, 0);
  ps1_w8(r + kRecState, 0);
}
}  // namespace

i32 St06_init_grounded_actor_facing_F38(Ps1Address r) {
  // Read back as a signed halfword, 0xFF38 is a yaw of -200.
  init_on_floor(r, 0xFF38, kGroundedRow);
  return 0;
}
i32 St06_init_dialog_npc_on_floor(Ps1Address r) {
  init_on_floor(r, 300, 0x801253C4);
  return 0;
}

i32 St06_step_mode_actor_with_shadow(Ps1Address r) {
  ps1_w16(r + 0x15E, 0x4210);
  if (ps1_r8(r) & 2) func_8002C8CC(r, 48, 512, 0);
  // The low four bits count from 1: subtypes 0x01 and 0x81 both call entry 0. They must not be 0,
  // which would index entry -1.
  stg::call({kModeActorsBySubtype, 1}, c_sub(ps1_r8(r + kRecSubtype) & 0xF, 1), r, "city hall mode actors");
  // The contribution desk sets +0x0B while it talks and clears it at the end, which switches the
  // contact type between 3 and 1.
  contact(r, ps1_r8(r + 0x0B) ? 3 : 1);
  return 0;
}

i32 Stg_step_city_hall_conversation(Ps1Address r) {
  const Ps1Address w = kSceneWorkAddr;
  auto restart_in_set_2 = [r] {
    ps1_w8(r + kRecSlot, 2);
    ps1_w16(r + 2, 0x8014);
    ps1_w32(r + 8, 0);
    ps1_w32(r + 0x0C, 0);
  };
  // Checked ahead of the mode, so a scene that ends early resets the record from whichever line it
  // had reached.
  if (ps1_r8(w) == 0) {
    restart_in_set_2();
    return 0;
  }
  const u8 sub_cue = ps1_r8(w + 9);
  auto say = [r](i32 n) {
    message(n);
    start_clip(r, kTalkClip);
    ps1_w8(r + kRecState, 0);
    next_mode(r);
  };
  auto turned = [r] { return turn_to_player(r) == 0 && !camera_moving(); };
  // Speaking modes alternate with waits: mode 2 says 42, mode 3 waits for the window to close,
  // mode 4 says 43, and so on. Modes 1 and 14 hold for sub-cues 2 and 6, and mode 27 resets the
  // record after message 54.
  switch (mode_of(r)) {
    case 0:
      St06_init_grounded_actor_facing_F38(r);
      set_mode(r, 1);
      break;
    case 1:
      if (sub_cue == 2) {
        hide_player();
        set_mode(r, 2);
      }
      break;
    case 2: if (turned()) say(42); break;
    case 4: say(43); break;
    case 6: say(44); break;
    case 7: case 13: case 26:
      if (!window0_open()) {
        func_8001F158();
        show_player();
        next_mode(r);
      }
      break;
    case 8: if (turned()) say(45); break;
    case 10: say(46); break;
    case 11:
      if (window0_open()) break;
      // The scene word moves the talk on only above 258. A value such as 40 is raised to 256, and
      // 256 to 258 just wait, so something outside this routine has to carry it further.
      if (ps1_r32(w + 0x1C) > 258) {
        set_mode(r, 12);
        func_8001F158();
        show_player();
      } else if (ps1_r32(w + 0x1C) < 256) {
        ps1_w32(w + 0x1C, 256);
      }
      break;
    case 12:
      if (turned()) {
        // Mode 11 showed the player for the turn, so the player is hidden again before the line.
        hide_player();
        say(47);
      }
      break;
    case 14: if (sub_cue == 6) set_mode(r, 15); break;
    case 15:
      if (turned()) {
        say(50);
        hide_player();
      }
      break;
    case 17:
      // Posted without say(), so the actor's clip and state stay as they were during this message.
      message(89);
      set_mode(r, 18);
      break;
    case 19: say(51); break;
    case 21: say(52); break;
    case 23: say(53); break;
    case 25: say(54); break;
    case 27: restart_in_set_2(); break;
    case 3: case 5: case 9: case 16: case 18: case 20: case 22: case 24:
      if (!window0_open()) next_mode(r);
      break;
    default: break;
  }
  return 0;
}

i32 St06_step_talk_npc_message_48(Ps1Address r) {
  talk_cycle(
      r, St06_init_grounded_actor_facing_F38, [](Ps1Address a) { return Stg_talk_npc_wait_select_b(a); }, 72,
      [](Ps1Address a) { start_clip(a, kTalkClip); }, kControlNoInput);
  contact(r, 1);
  return 0;
}

i32 St06_talk_npc_14_setup(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  func_8002F9C4(r, 0);
  ps1_w32(r + 0x78, 0);
  scale_512(r);
  on_ground(r);
  ps1_w32(r + 0x10, kTalkNpc14Row);
  ps1_w32(r + 0xB0, 0);
  ps1_w16(r + 0x6E, 0);
  // Running is set to 255 so that it differs from wanted clip 0, which makes the first frame start
  // that clip. The mode is left to the caller.
  ps1_w8(r + kAnimWanted, 0);
  ps1_w8(r + kAnimRunning, 255);
  return 0;
}

i32 St06_talk_npc_14_init_mode(Ps1Address r) {
  if (mode_of(r) != 0) return 0;
  St06_talk_npc_14_setup(r);
  set_mode(r, 1);
  return 0;
}

namespace {
// The talk NPCs of the 14 and 13 families take the player with control bit
// 0x80 (no action step), not the talkers' 0x40.
i32 talk_npc_wait_select(Ps1Address r, Ps1Address camera) {
  PlayerRecord& p = player();
  // The player's reach target must name this record. It is cleared further down so that one
  // selection starts one talk.
  if (p.reach_target != r) return 0;
  const i32 whole = func_80031BEC(r + 0x14, kPlayerPos, h16(r + kRecYaw), 2048);
  // An eighth of the whole turn becomes the rate, so every turn takes about eight frames whatever
  // its size: 1000 units give steps of 125.
  ps1_w16(r + kRecTurnRate, c_u16(std::abs(whole) / 8));
  hide_player();
  player_control_set(kControlTalking);
  p.reach_target = 0;
  ps1_store<i32>(camera, h16(r + 0x180));
  ps1_store<i32>(camera + 4, c_sub(h16(r + 0x182), 32));
  ps1_store<i32>(camera + 8, h16(r + 0x184));
  Camera_move_start_scene_hold(camera, 256, c_add(Bearing_between_svec(kPlayerPos, r + 0x14), 2048),
                               ps1_rec<CameraRecord>(kCameraRecordAddr).pitch);
  return 1;
}
}  // namespace

i32 St06_talk_npc_14_wait_select(Ps1Address r) { return talk_npc_wait_select(r, kTalkNpc14Camera); }

i32 St06_step_talk_npc_message_14(Ps1Address r) {
  talk_cycle(
      r, St06_talk_npc_14_setup, St06_talk_npc_14_wait_select, 20,
      [](Ps1Address a) { ps1_w8(a + kAnimWanted, kTalkClip); }, kControlTalking);
  contact(r, 1);
  return 0;
}

namespace {
// The frame routine of the talk NPC 14 family (and, with its own table and
// shadow, the 13 family).
i32 talk_npc_frame(Ps1Address r, Ps1Address subtypes, i32 shadow) {
  // The order is fixed: save the old pose, run the subtype's routine, which may ask for a clip,
  // then start or advance it. Copying wanted to running any earlier would hide a new request.
  keep_previous(r);
  stg::call({subtypes, 1}, ps1_r8(r + kRecSubtype), r, "talk NPC routines");
  wanted_clip_or_advance(r);
  if (ps1_r8(r) & 2) func_8002C8CC(r, shadow, 512, 0);
  ps1_w8(r + kAnimRunning, ps1_r8(r + kAnimWanted));
  return 0;
}
}  // namespace

i32 St06_step_talk_npc_14(Ps1Address r) { return talk_npc_frame(r, kTalkNpc14BySubtype, 48); }

i32 Stg_city_hall_flag_contribution_options() {
  // Raises flags only for open funds and leaves the others alone, so it relies on
  // St06_end_city_hall_contribution_dialogue having cleared all six after the last talk.
  i32 any = 0;
  for (const Fund& f : kFunds) {
    if (!fund_open(f)) continue;
    set_flag(f.option_flag);
    any = 1;
  }
  return any;
}

i32 St06_select_city_hall_contribution_dialogue(Ps1Address r) {
  if (turn_to(r, h16(kDeskTargetYaw)) != 0 || camera_moving()) {
    func_80032488(r);
    return 0;
  }
  // The top subtype bit selects a shorter talk: state 10 offers only paying or leaving, and with
  // no open fund the talk ends after message 124. Without the bit, states 0 and 8 also offer the
  // donation.
  if (ps1_r8(r + kRecSubtype) & 0x80) {
    if (Stg_city_hall_flag_contribution_options()) {
      message(72);
      ps1_w8(r + kRecState, 10);
    } else {
      message(124);
      ps1_w8(r + kRecState, 255);
    }
  } else if (Stg_city_hall_flag_contribution_options()) {
    // With flag 562 set and 563 clear this posts 102 instead of 101, and the branch below posts 97
    // instead of 96.
    message(opening(101));
    ps1_w8(r + kRecState, 0);
  } else {
    message(opening(96));
    ps1_w8(r + kRecState, 8);
  }
  start_clip(r, kTalkClip);
  next_mode(r);
  ps1_w8(r + kRecClipStart, 1);
  ps1_w8(r + kRecClip, kTalkClip);
  ps1_w8(r + 0x0B, 1);
  return 0;
}

i32 Stg_city_hall_step_contribution_dialogue(Ps1Address r) {
  const u8 state = ps1_r8(r + kRecState);
  // Nothing below runs while text is active, so each state handles its answer once the message is
  // over. An answer that no branch expects leaves the state as it is.
  if (text_active()) {
    pending_clip_or_advance(r);
    return 0;
  }
  const u8 a = answer();
  switch (state) {
    case 0:
      if (a == 0) pay_menu(r);
      else if (a == 1) say_and_end(r, 99);
      else if (a == 2) donation_offer(r);
      break;
    case 1:
      // Answer 3 takes the fund at 0x34: with 150 of its 200 paid, the price is set to 50, message
      // 111 appears and state 5 follows. Answer 6 leaves without a message.
      if (a < 6) {
        Moji_set_price(static_cast<i32>(fund_open_amount(kFunds[a])));
        talk_to_state(r, 108 + a, c_u8(2 + a));
      } else if (a == 6) {
        ps1_w8(r + kRecState, 255);
      }
      break;
    case 2: case 3: case 4: case 5: case 6: case 7: {
      const u32 x = ps1_r32(kEnteredAmount);
      // An entered amount of 0 changes nothing and posts no thanks; the talk just ends.
      if (x != 0) {
        // Undoes the 2 + a of the menu: state 5 is row 3 again.
        const Ps1Address total = kGameStateBlockAddr + kFunds[state - 2].total;
        ps1_w32(total, ps1_r32(total) + x);
        Game_krenn_add(c_neg(static_cast<i32>(x)), 0, 1);
        message(115);
      }
      end_talk(r);
      break;
    }
    case 8:
      if (a == 0) say_and_end(r, 98);
      else if (a == 1) say_and_end(r, 99);
      else if (a == 2) donation_offer(r);
      break;
    case 9:
      if (a != 0) {
        say_and_end(r, 106);
      } else if (Game_krenn_cannot_pay(-1500) == -1) {
        say_and_end(r, 104);
      } else {
        message(105);
        Game_krenn_add(-1500, 0, 1);
        // Once set, this flag makes opening() return the first message again on later visits.
        set_flag(563);
        end_talk(r);
      }
      break;
    case 10:
      if (a == 0) pay_menu(r);
      else if (a == 1) say_and_end(r, 87);
      break;
    case 255:
      Camera_move_end_scene_restore();
      next_mode(r);
      start_clip(r, 1);
      break;
    default: break;
  }
  return 0;
}

i32 St06_end_city_hall_contribution_dialogue(Ps1Address r) {
  // Turns back to the heading saved at set-up, and the player stays held until both the turn and
  // the camera are done.
  if (turn_to(r, h16(r + 0x5E)) != 0 || camera_moving()) {
    func_80032488(r);
    return 0;
  }
  start_clip(r, 0);
  ps1_w8(r + 0x0B, 0);
  player_control_clear(kControlTalking);
  show_player();
  // Clears the option flags of all six funds, so the next talk starts from those still open then.
  for (u32 f = 573; f <= 578; ++f) Sce_flag_clear(f);
  // Back to waiting rather than to mode 0, so the saved heading isn't taken again.
  set_mode(r, 1);
  return 0;
}

i32 St06_dispatch_moving_talker_53D0(Ps1Address r) { return dispatch_by_mode(r, 0x801253D0, "city hall talker modes"); }
i32 St06_dispatch_facing_talker_53DC(Ps1Address r) { return dispatch_by_mode(r, 0x801253DC, "city hall talker modes"); }
i32 St06_dispatch_moving_talk_npc(Ps1Address r) { return dispatch_by_mode(r, 0x80125418, "city hall talk NPC modes"); }
i32 St06_dispatch_facing_talk_npc(Ps1Address r) { return dispatch_by_mode(r, 0x80125424, "city hall talk NPC modes"); }

// The question-and-answer actor of a scene: message 41 once play runs, the
// scene's sub-cues place and turn it, message 48 asked until answered 0.
i32 Stg_step_scene_dialog_actor(Ps1Address r) {
  const Ps1Address w = kSceneWorkAddr;
  if (ps1_r8(w) == 0) {
    ps1_w8(r + kRecSubtype, 1);
    // One halfword write covers mode and state together, as the two bytes are adjacent.
    ps1_w16(r + kRecMode, 1);  // mode 1, state 0
    return 0;
  }
  const u8 sub_cue = ps1_r8(w + 9);
  switch (mode_of(r)) {
    case 0:
      St06_init_dialog_npc_on_floor(r);
      set_mode(r, 1);
      break;
    case 1:
      if (ps1_r8(kGameSubState) != 2) break;
      message(41);
      start_clip(r, kTalkClip);
      set_mode(r, 2);
      break;
    case 2:
      if (window0_open()) break;
      func_8001F158();
      set_mode(r, 3);
      break;
    case 3:
      // The actor follows the player each frame while sub-cue 1 lasts; any other value moves it
      // on, even in the middle of a turn.
      if (sub_cue == 1)
        turn_to_player(r);
      else
        set_mode(r, 4);
      break;
    case 4:
      if (sub_cue != 3) break;
      // Height is passed back unchanged, so only the ground position and the yaw are new.
      place_record(r, 160, h16(r + 0x16), -300, 1792);
      set_mode(r, 5);
      break;
    case 5: if (sub_cue == 5) set_mode(r, 6); break;
    case 6:
      if (turn_to_player(r) == 0 && !camera_moving()) {
        message(48);
        ps1_w8(r + kRecState, 0);
        set_mode(r, 7);
      }
      break;
    case 7:
      if (window0_open()) break;
      // Answer 0 ends the questions in mode 10, which has no case, so the actor rests until the
      // scene work clears. Any other answer gets message 49, and mode 8 returns to mode 6 to ask
      // 48 again.
      if (answer() == 0) {
        func_8001F158();
        set_mode(r, 10);
      } else if (turn_to_player(r) == 0 && !camera_moving()) {
        message(49);
        start_clip(r, kTalkClip);
        ps1_w8(r + kRecState, 0);
        set_mode(r, 8);
      }
      break;
    case 8: if (!window0_open()) set_mode(r, 6); break;
    default: break;
  }
  return 0;
}

i32 St06_step_talk_npc_message_49(Ps1Address r) {
  talk_cycle(
      r, St06_init_dialog_npc_on_floor, [](Ps1Address a) { return Stg_talk_npc_wait_select_c(a); }, 73,
      [](Ps1Address a) { start_clip(a, kTalkClip); }, kControlNoInput);
  contact(r, 1);
  return 0;
}

i32 St06_talk_npc_13_setup(Ps1Address r) {
  St06_talk_npc_14_setup(r);
  // Has to come after the shared set-up, which writes the 14 family's row to the same word.
  ps1_w32(r + 0x10, 0x8012540C);
  return 0;
}

i32 St06_talk_npc_13_init_mode(Ps1Address r) {
  if (mode_of(r) != 0) return 0;
  St06_talk_npc_13_setup(r);
  set_mode(r, 1);
  return 0;
}

i32 St06_talk_npc_13_wait_select(Ps1Address r) { return talk_npc_wait_select(r, 0x8012BA78); }

i32 St06_step_talk_npc_message_13(Ps1Address r) {
  talk_cycle(
      r, St06_talk_npc_13_setup, St06_talk_npc_13_wait_select, 19,
      [](Ps1Address a) { ps1_w8(a + kAnimWanted, kTalkClip); }, kControlTalking);
  contact(r, 1);
  return 0;
}

// Shares the 14 family's frame routine but has its own subtype table and passes 80 instead of 48
// for the shadow.
i32 St06_step_talk_npc_13(Ps1Address r) { return talk_npc_frame(r, 0x80125404, 80); }

i32 St06_turn_to_player_then_post_request(Ps1Address r) {
  // The heading comes from link 5's target yaw word, not from the player's position, so that word
  // must be filled before this step runs.
  if (turn_to(r, h16(0x8012BA88)) != 0 || camera_moving()) {
    func_80032488(r);
    return 0;
  }
  func_80063BC8(r + 0x14, 1, 0, ps1_r8(r + 0x0C));
  start_clip(r, kTalkClip);
  // The mode moves on with the request, so it is posted once per talk.
  next_mode(r);
  ps1_w8(r + kRecState, 1);
  return 0;
}

}  // namespace st06

// These rows refer to the functions above by name, so renaming one means changing its row as well.
PC_R4_OVL(st06, St06_dispatch_moving_interaction_actor_5130, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_facing_talker_513C, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_moving_interaction_actor_5198, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_facing_talker_51A4, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_city_hall_contribution_dialogue, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_interaction_actor_pose, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_actor_pose_and_anim_f0E, PLACEHOLDER)
PC_R4_OVL(st06, St06_talker_init_53D0, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_moving_talk_npc, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_facing_talk_npc, PLACEHOLDER)
PC_R4_OVL(st06, Stg_move_forward_and_animate_a, PLACEHOLDER)
PC_R4_OVL(st06, Stg_move_forward_and_animate_b, PLACEHOLDER)
PC_R4_OVL(st06, Stg_move_forward_and_animate_c, PLACEHOLDER)
PC_R4_OVL(st06, Stg_move_forward_and_animate_d, PLACEHOLDER)
PC_R4_OVL(st06, Stg_move_forward_and_animate_e, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_actor_motion_snapshot, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_grounded_actor_facing_F38, PLACEHOLDER)
PC_R4_OVL(st06, St06_init_dialog_npc_on_floor, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_mode_actor_with_shadow, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_city_hall_conversation, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_talk_npc_message_48, PLACEHOLDER)
PC_R4_OVL(st06, St06_talk_npc_14_setup, PLACEHOLDER)
PC_R4_OVL(st06, St06_talk_npc_14_init_mode, PLACEHOLDER)
PC_R4_OVL(st06, St06_talk_npc_14_wait_select, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_talk_npc_message_14, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_talk_npc_14, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_flag_contribution_options, PLACEHOLDER)
PC_R4_OVL(st06, St06_select_city_hall_contribution_dialogue, PLACEHOLDER)
PC_R4_OVL(st06, Stg_city_hall_step_contribution_dialogue, PLACEHOLDER)
PC_R4_OVL(st06, St06_end_city_hall_contribution_dialogue, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_moving_talker_53D0, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_facing_talker_53DC, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_moving_talk_npc, PLACEHOLDER)
PC_R4_OVL(st06, St06_dispatch_facing_talk_npc, PLACEHOLDER)
PC_R4_OVL(st06, Stg_step_scene_dialog_actor, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_talk_npc_message_49, PLACEHOLDER)
PC_R4_OVL(st06, St06_talk_npc_13_setup, PLACEHOLDER)
PC_R4_OVL(st06, St06_talk_npc_13_init_mode, PLACEHOLDER)
PC_R4_OVL(st06, St06_talk_npc_13_wait_select, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_talk_npc_message_13, PLACEHOLDER)
PC_R4_OVL(st06, St06_step_talk_npc_13, PLACEHOLDER)
PC_R4_OVL(st06, St06_turn_to_player_then_post_request, PLACEHOLDER)

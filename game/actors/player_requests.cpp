/*
 * Runs the message request that holds the player while a text window is open, and holds, releases
 * and restarts the sounds of a record. func_80063BC8 fills the one shared request, and
 * Player_step_request, called repeatedly, opens the window on one call and ends the request on a
 * later one, when the window's status bit is clear. func_80042238 is polled until it returns 1,
 * and func_80042314 undoes that hold. The two mechanisms share no state of their own, but both
 * write no_hit on the player record.
 */
#include "game/actors/player_requests.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

constexpr u8 kActionHeldForMessage = 16;
constexpr u8 kDrawnBit = 0x02;
constexpr u8 kActionStand = 0, kActionDash = 3, kActionLedge = 13, kActionAim = 14;
constexpr u8 kLedgeHang = 2, kLedgeDrop = 6, kDashRunning = 4;
constexpr u8 kModePlay = 1, kModeHeld = 3;
constexpr u8 kStateHeldRelease = 3;  // mode 3 goes back to play by itself from here
constexpr u8 kNoHitHeld = 255;
constexpr i32 kDashSound = 140;
constexpr u8 kSustainedSound = 2;  // weapon sub-state while a sustained weapon sound runs

// The hold is over: no turn left running and the scene's voices quiet.
i32 hold_done(PlayerRecord& p) {
  p.turn_speed = 0;
  Sound_key_off_voice(22);
  Sound_key_off_voice(23);
  return 1;
}

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

void open_message(const PlayerMessageRequest& q) { func_80053A08(q.window, q.message); }

}  // namespace

void func_80063BC8(Ps1Address requester, i32 options, i32 window, i32 message) {
  if (game_block().state != kStatePlay) return;
  PlayerMessageRequest& q = player_message_request();
  q.options = c_u8(options);
  q.pending = 1;
  q.unk_03 = 0;
  // The option bit doubles as the start state: options 0x12 start at 2, which leaves the action
  // alone, and 0x11 start at 0, which replaces it. A request still pending is overwritten.
  q.state = c_u8(options & MessageOption::kKeepAction);
  q.window = c_u8(window);
  q.message = c_u8(message);
  q.unk_06 = 0;
  q.requester = requester;
}
PC_R4_FN(func_80063BC8, 0x80063BC8)

void Player_step_request() {
  PlayerMessageRequest& q = player_message_request();
  if (q.pending == 0) return;
  PlayerRecord& p = player();
  switch (q.state) {
    case 0:
      p.reach_target = 0;
      p.state = kActionHeldForMessage;
      p.step = 0;
      p.camera_flag = 0;
      q.state = 1;
      // The state moves on and the call returns, so the window's bit is first tested on the next
      // call.
      open_message(q);
      if ((q.options & MessageOption::kNoHits) != 0) p.no_hit = 1;
      return;
    case 2:
      p.reach_target = 0;
      p.camera_flag = 0;
      q.state = 3;
      open_message(q);
      return;
    case 1:
    case 3:
      break;
    default:
      return;
  }
  // Applied on each call that waits, so a drawn bit changed elsewhere in the meantime is put back
  // to what the request asks for.
  if ((q.options & MessageOption::kHidePlayer) != 0)
    p.flags &= c_u8(~kDrawnBit);
  else
    p.flags |= kDrawnBit;
  if (p.state == 11 || p.state == 12) Moji_work_stop_all();
  const u32 bit = ps1_r32(kMessageWindowBitsAddr + 4u * q.window);
  if ((ps1_r32(kTextStatusWord) & bit) != 0) return;
  if (q.state == 1) {
    if ((q.options & MessageOption::kStayHidden) == 0) p.flags |= kDrawnBit;
    // The step advances only if the record is still in the action this request gave it; an action
    // that replaced it is left alone.
    if ((q.options & MessageOption::kKeepHeldAction) == 0 && p.state == kActionHeldForMessage)
      p.step = c_u8(p.step + 1);
    if ((q.options & MessageOption::kNoHits) != 0) p.no_hit = 0;
  } else {
    // State 3 is reached without touching no_hit, so there is nothing to give back, and the
    // stay-hidden option has no effect here.
    p.flags |= kDrawnBit;
  }
  q.pending = 0;
}
PC_R4_FN(Player_step_request, PLACEHOLDER)

void Player_clear_request() {
  for (u32 i = 0; i < 8; ++i) ps1_w8(kPlayerMessageRequestAddr + i, 0);
  ps1_w32(kPlayerMessageRequestAddr + 8, 0);
}
PC_R4_FN(Player_clear_request, PLACEHOLDER)

i32 func_80042238(Ps1Address record) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  // Input and hits are shut off on every poll, also on those that return 0, so the record can
  // settle without new actions starting.
  p.control_flags |= PlayerControl::kNoInput;
  p.no_hit = kNoHitHeld;
  if ((p.flags & 1) == 0) return hold_done(p);
  if (p.mode == kModePlay) {
    const bool idle = p.state == kActionStand || (p.state == kActionAim && player_play_variant() != 0);
    if (!idle) {
      // A hanging record would never become idle by itself with input off, so it is made to drop
      // and later polls can succeed.
      if (p.state == kActionLedge && p.step == kLedgeHang) p.step = kLedgeDrop;
      return 0;
    }
    if (Actor_has_weapon_action(record) != 0) return 0;
    return hold_done(p);
  }
  if (p.mode == kModeHeld) return hold_done(p);
  return 0;
}
PC_R4_FN(func_80042238, 0x80042238)

void func_80042314(Ps1Address record) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  p.face_cells[0] = p.face_cells[1] = 0;
  p.hit_side = 0;
  p.no_hit = 0;
  p.blink_frames = 0;
  p.stagger = 0;
  std::memset(ps1_to_host(record + offsetof(PlayerRecord, hit_word)), 0, 16);
  if ((p.flags & 1) != 0) {
    // Plain assignment: flag bits other than live and drawn are lost. A record that is not live
    // keeps its flags.
    p.flags = 3;
    p.enable = 3;
    if (p.mode == kModeHeld) {
      // Returns before control_flags is written, so the no-input flag stays set at this point.
      p.state = kStateHeldRelease;
      return;
    }
  }
  p.control_flags = PlayerControl::kReleased;
}
PC_R4_FN(func_80042314, 0x80042314)

void Player_resume_sounds(Ps1Address record) {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  if (p.state == kActionDash && p.step == kDashRunning) Sound_queue_command(kDashSound, 0, 0);
  // The top two bits of weapon_action must be exactly 01: 0x45 passes, 0xC5 does not.
  if ((p.weapon_action & 0xC0) != 0x40 || p.weapon_sub_state != kSustainedSound) return;
  i32 sound = 0;
  switch (p.special_weapon) {
    case 4: sound = 291; break;
    case 7: sound = 299; break;
    case 12: sound = 308; break;
    case 13: sound = 310; break;
    default: return;
  }
  // At the special weapon's muzzle, joint 4.
  func_8001A050(sound, record + offsetof(PlayerRecord, joint_pos) + 4 * 8);
}
PC_R4_FN(Player_resume_sounds, PLACEHOLDER)

#include "game/actors/player_requests.h"

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

constexpr u8 kActionHeldForMessage = 16;
constexpr u8 kDrawnBit = 0x02;

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

void open_message(const PlayerMessageRequest& q) { func_80053A08(q.window, q.message); }

}  // namespace

void func_80063BC8(Ps1Address requester, i32 options, i32 window, i32 message) {
  if (game_block().state != kStatePlay) return;
  PlayerMessageRequest& q = player_message_request();
  q.options = c_u8(options);
  q.pending = 1;
  q.unk_03 = 0;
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
  if ((q.options & MessageOption::kHidePlayer) != 0)
    p.flags &= c_u8(~kDrawnBit);
  else
    p.flags |= kDrawnBit;
  if (p.state == 11 || p.state == 12) Moji_work_stop_all();
  const u32 bit = ps1_r32(kMessageWindowBitsAddr + 4u * q.window);
  if ((ps1_r32(kTextStatusWord) & bit) != 0) return;
  if (q.state == 1) {
    if ((q.options & MessageOption::kStayHidden) == 0) p.flags |= kDrawnBit;
    if ((q.options & MessageOption::kKeepHeldAction) == 0 && p.state == kActionHeldForMessage)
      p.step = c_u8(p.step + 1);
    if ((q.options & MessageOption::kNoHits) != 0) p.no_hit = 0;
  } else {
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

// Services other parts of the game call on the player-type records: the
// message request that holds the player while a text window is open, the
// hold and release of a record for a scene, and the looping sounds restarted
// after a pause.
#pragma once
#include "game/actors/records.h"

// The one message request; its first byte is non-zero while it is pending.
struct PlayerMessageRequest {
  /* 0x00 */ u8 pending;
  /* 0x01 */ u8 options;
  /* 0x02 */ u8 state;  // 0-3
  /* 0x03 */ u8 unk_03;
  /* 0x04 */ u8 window;
  /* 0x05 */ u8 message;
  /* 0x06 */ u16 unk_06;
  /* 0x08 */ u32 requester;
};
QOR_SIZE(PlayerMessageRequest, 12);
QOR_AT(PlayerMessageRequest, options, 0x01);
QOR_AT(PlayerMessageRequest, state, 0x02);
QOR_AT(PlayerMessageRequest, window, 0x04);
QOR_AT(PlayerMessageRequest, message, 0x05);
QOR_AT(PlayerMessageRequest, unk_06, 0x06);
QOR_AT(PlayerMessageRequest, requester, 0x08);

inline constexpr Ps1Address kPlayerMessageRequestAddr = 0x800987B0;
// Game data: the TextStatusWord bit of each message window, one u32 a window.
inline constexpr Ps1Address kMessageWindowBitsAddr = 0x8008DD54;

namespace MessageOption {
inline constexpr u8 kHidePlayer = 0x01;
inline constexpr u8 kKeepAction = 0x02;
inline constexpr u8 kStayHidden = 0x04;
inline constexpr u8 kKeepHeldAction = 0x08;
inline constexpr u8 kNoHits = 0x10;
}  // namespace MessageOption

inline PlayerMessageRequest& player_message_request() {
  return ps1_rec<PlayerMessageRequest>(kPlayerMessageRequestAddr);
}

void func_80063BC8(Ps1Address requester, i32 options, i32 window, i32 message);
void Player_step_request();
void Player_clear_request();

// Holds a record for a scene: 1 once it stands idle (callers poll each frame).
i32 func_80042238(Ps1Address record);
// Lets a held record go.
void func_80042314(Ps1Address record);
void Player_resume_sounds(Ps1Address record);

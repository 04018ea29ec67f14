// The player-type records' input: both pads refreshed, the input word of
// each record from its pad or scripted block, the pad masks of a layout, and
// the records' frame update after the contact queue.
#pragma once
#include "game/core/gamecode.h"

// The scripted input blocks stage scripts write, laid out as a PadState's
// four input halves: the player's (read under control bit 5) and the second
// record's (always read).
namespace ScriptedPadInput {
inline constexpr Ps1Address kPlayer = 0x800C0F70, kSecond = 0x800C0FC0;
}  // namespace ScriptedPadInput
inline constexpr Ps1Address kPadLayoutTableAddr = 0x8008A04C;  // 16 u16 a layout
inline constexpr Ps1Address kPlayerProbeAddr = 0x80097D90;

// Control flags (+0xBD) that stage scripts set.
namespace PlayerControl {
inline constexpr u8 kReleased = 0x08;
inline constexpr u8 kRestoreSaved = 0x10;
inline constexpr u8 kScripted = 0x20;
inline constexpr u8 kNoInput = 0x40;
inline constexpr u8 kNoAction = 0x80;
}  // namespace PlayerControl

void Pads_update();
void Pad_update_part_0(Ps1Address state);
void Player_step_input();
void Player_records_update();
void Actor_frame_update(Ps1Address record);
void Actor_pad_masks_load(Ps1Address record, i32 layout);

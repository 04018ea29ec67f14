// Small helpers the foe families share: kind-area fields by offset, the
// player's position words, state entry and the usual turns and bursts.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

namespace stg::foe {

inline u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
inline void set_b(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
inline i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
inline void set_h(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }
inline u16 uh(Ps1Address r, u32 off) { return ps1_r16(r + off); }
inline u32 w(Ps1Address r, u32 off) { return ps1_r32(r + off); }
inline void set_w(Ps1Address r, u32 off, u32 v) { ps1_w32(r + off, v); }
inline void or_b(Ps1Address r, u32 off, u32 bits) { ps1_w8(r + off, c_u8(ps1_r8(r + off) | bits)); }
inline void clr_b(Ps1Address r, u32 off, u32 bits) { ps1_w8(r + off, c_u8(ps1_r8(r + off) & ~bits)); }
inline void or_uh(Ps1Address r, u32 off, u32 bits) { ps1_w16(r + off, c_u16(ps1_r16(r + off) | bits)); }
inline void clr_uh(Ps1Address r, u32 off, u32 bits) { ps1_w16(r + off, c_u16(ps1_r16(r + off) & ~bits)); }

inline constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
inline constexpr Ps1Address kPlayerPosFx = kPlayerRecordAddr + 0x1C;
inline constexpr Ps1Address kPlayerYaw = kPlayerRecordAddr + 0x56;

// Entering a state writes the state and its step as one halfword.
inline void enter(Ps1Address r, i32 state, i32 step = 0) {
  set_b(r, kRecState, state);
  set_b(r, kRecStep, step);
}
inline u8 state(Ps1Address r) { return b(r, kRecState); }
inline u8 step(Ps1Address r) { return b(r, kRecStep); }
inline void set_step(Ps1Address r, i32 s) { set_b(r, kRecStep, s); }
inline i16 yaw(Ps1Address r) { return h(r, 0x56); }
inline void set_yaw(Ps1Address r, i32 v) { set_h(r, 0x56, c_angle(v)); }
inline u32 player_dist(Ps1Address r) { return w(r, 0x80); }
inline u8 clip_event(Ps1Address r) { return b(r, 0xA6); }
inline bool clip_ended(Ps1Address r) { return b(r, 0xA7) == 255; }
inline u8 clip(Ps1Address r) { return b(r, 0xAC); }
inline bool drawn(Ps1Address r) { return b(r, 0) & 2; }

// Turns the yaw toward the player's position by at most `limit`; the turn.
i32 turn_to_player(Ps1Address r, i32 limit);
// Turns `by` a frame toward `target` (down when the target is the smaller
// number); true once on it.
bool turn_toward(Ps1Address r, i32 target, i32 by);
// The foe within a quarter turn of the player's view and the player within
// `foe_window` of the foe's heading.
bool faces_player(Ps1Address r, i32 foe_window, i32 player_window);
// An effect slot started as a burst (flags 5, kind 0x80) at an i16 point;
// 0 when none is free.
Ps1Address burst_at(Ps1Address point, i32 subtype);
// Y and 16.16 y put on the ground height.
void put_on_ground(Ps1Address r, i32 ground);
// The map move and the ground check after it: bit 0 a wall met; standing,
// bit 1, on the ground when it is at the previous y, else (unless airborne
// at the frame's start) the move undone and bit 2.
u32 map_move_ground_flags(Ps1Address r);

// The hop of the families that keep their step timer at +0x34C and their
// knock-back bit as bit 3 of the state flags at +0x348 (hopper, roamer).
// Its start: knock-back off, the clip, forward speed and vertical -24,
// joint 6's section 7, a wind-up of 3 frames, step 1.
void hop_start(Ps1Address r, i32 clip, i32 forward);
// Steps 1 on of the short hop and of the hop back: the wind-up (moving on
// its last two frames), the flight and the landing; true in the frame the
// landing's last timer runs out (the family then finishes the hop).
bool hop_short_steps(Ps1Address r);
bool hop_back_steps(Ps1Address r);

}  // namespace stg::foe

// Blob shadows: objects queue one under themselves during the pool walk; the
// draw pass turns each into a textured, semi-transparent quad on the ground,
// fading with the object's height, and empties the queue.
#pragma once
#include "game/actors/records.h"

// ShadowQueue: 64 entries from 0x800ACE00, the count word beside it.
struct ShadowEntry {
  /* 0x00 */ i16 x;
  /* 0x02 */ i16 ground_y;
  /* 0x04 */ i16 z;
  /* 0x06 */ u16 turn;    // bits 12-15 spread / 64, bits 0-11 turn; the draw pass puts the shape kind here
  /* 0x08 */ u16 size;    // bits 0-13 size (half diagonal), bits 14-15 shape kind
  /* 0x0A */ i16 height;  // ground y minus object y
};
QOR_AT(ShadowEntry, ground_y, 2);
QOR_AT(ShadowEntry, turn, 6);
QOR_AT(ShadowEntry, size, 8);
QOR_AT(ShadowEntry, height, 10);
QOR_SIZE(ShadowEntry, 12);
inline constexpr Ps1Address kShadowQueueAddr = 0x800ACE00;
inline constexpr Ps1Address kShadowCountAddr = 0x800987D8;
inline constexpr u32 kShadowEntries = 64;

// The quad: texture page, palette, colour words and the height limits of the fade.
inline constexpr u32 kShadowTexPage = 0x45;
inline constexpr u32 kShadowPalette = 0x3EF4;
inline constexpr u32 kShadowFullColour = 0x2E808080;
inline constexpr i32 kShadowFadeFrom = 64;
inline constexpr i32 kShadowFadeTo = 576;
inline constexpr i32 kShadowNearDepth = 48;

void func_8002C8CC(Ps1Address record, i32 size, i32 spread, i32 shape);
void Shadow_queue_actor_unclamped(Ps1Address record, i32 size, i32 spread, i32 shape);
i32 Shadow_queue_at_ground(Ps1Address point, i32 size, i32 spread, i32 turn);
void Shadow_draw_queue();
void Shadow_draw_queued_quad(Ps1Address entry, i32 size, i32 spread, i32 turn, i32 height);

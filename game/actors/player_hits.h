// The player's reactions to a hit: damage after armour, the side it came
// from, the life gauge, the stagger that turns light hits into a knock-down,
// and the slide and knock-down actions.
#pragma once
#include "game/actors/records.h"

// Camera command that recentres the follow camera after a knock-down or a ledge grab.
inline constexpr Ps1Address kCameraRecentreCommand = 0x80097D9C;

inline constexpr u32 kHitDamageMask = 0xFFFFFF;
inline constexpr u32 kHitReactAlways = 1u << 24;  // react without damage, open the gauge first
inline constexpr u32 kHitKnockDown = 1u << 30;    // hold the gauge open and knock down

void Player_hit_react(Ps1Address record);
void Player_hit_react_part_0(Ps1Address record);
i32 Actor_hit_reaction_start(Ps1Address record, u32 hit);
void Actor_action_slide_from_hit(Ps1Address record);
void Actor_action_reel_from_hit(Ps1Address record);

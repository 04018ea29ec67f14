// The town event objects' frame routine and the two tests their states use:
// whether an actor stands in front of the object facing it, and whether the
// player has just selected the object (which chooses the event by its bits).
#pragma once
#include "game/core/gamecode.h"

namespace EventObject {
inline constexpr u32 kHitWord = 0x48, kEventBits = 0x0C;
inline constexpr i32 kReachWindow = 511;  // of 4096, on both sides
// State and sub-step the selection chooses: bit 1, else bit 0, else neither.
inline constexpr u8 kStateBit1 = 0, kStateBit0 = 1, kStateNone = 2;
inline constexpr u8 kValueBit1 = 203, kValueBit0 = 202, kValueNone = 204;
}  // namespace EventObject

inline constexpr Ps1Address kLocalEventCentre = kGameLocalsAddr + 0xA58;  // three i16

namespace stg {

struct EventSteps {
  Ps1Address modes;  // the event object's mode routines
};
i32 Stg_step_and_queue_near_entry(Ps1Address record, const EventSteps& k);
i32 Stg_player_in_reach(Ps1Address record, Ps1Address actor);
i32 Stg_selected_react(Ps1Address record);

}  // namespace stg

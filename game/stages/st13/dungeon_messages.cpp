// Stage overlay 0x13: the object that shows one-time messages when the player
// walks into the boxes of the area's floor plan.
#include "game/stages/st13/dungeon.h"

namespace st13 {
namespace {

inline constexpr Ps1Address kClass40Mask = kPool40.occupancy;
inline constexpr u32 kTriggerRow = 0x0C;

// Back to the search: mode and state 0 in one halfword.
void search_again(Ps1Address r) { ps1_w16(r + kRecMode, 0); }

bool inside(const RuinMessageRow& row) {
  const auto& p = player();
  return c_u16(p.pos[0] - row.x) < row.width && c_u16(p.pos[2] - row.z) < row.depth;
}

}  // namespace

i32 St13_dispatch_player_area_trigger_states(Ps1Address r) {
  return stg::call({kMessageTriggerModes, 1}, rb(r, kRecMode), r, "message trigger mode table");
}
PC_R4_OVL(st13, St13_dispatch_player_area_trigger_states, 0x80107DA0)

i32 St13_find_player_area_trigger(Ps1Address r) {
  const Ps1Address list = ps1_r32(kMessageLists + 4u * game_block().area);
  if (rb(r, kRecState) == 0) {
    if (list == 0)
      Pool_defer_classE0_free(r);
    else
      wb(r, kRecState, 1);
    return 0;
  }
  for (u32 i = 0;; ++i) {
    const auto& row = ps1_rec<RuinMessageRow>(list + 10 * i);
    if (row.routine == kMessageListEnd) return 0;
    if (inside(row)) {
      wb(r, kTriggerRow, static_cast<i32>(i));
      wb(r, kRecState, row.routine);
      wb(r, kRecMode, 1);
      return 0;
    }
  }
}
PC_R4_OVL(st13, St13_find_player_area_trigger, 0x801078D4)

i32 St13_dispatch_player_area_trigger(Ps1Address r) {
  const u32 state = rb(r, kRecState);
  const Ps1Address list = ps1_r32(kMessageLists + 4u * game_block().area);
  const Ps1Address row = list + 10u * rb(r, kTriggerRow);
  return game_table_fn<i32(Ps1Address, Ps1Address, u32)>(kMessageRoutines, state, "message routine table")(
      r, row, 4 * state);
}
PC_R4_OVL(st13, St13_dispatch_player_area_trigger, 0x80107D40)

i32 St13_request_area_message_once(Ps1Address r, Ps1Address, u32) {
  if (!flag(kFlagConsoleOpen) && !flag(1604)) {
    set_flag(1604);
    func_80053A08(4, 7);
  }
  search_again(r);
  return 0;
}
PC_R4_OVL(st13, St13_request_area_message_once, 0x801079DC)

// Shown once the player has landed (his collision byte back to 0) high enough.
i32 St13_request_message_09_after_player_transition(Ps1Address r, Ps1Address, u32) {
  const auto& p = player();
  if (rb(r, kRecStep) == 0) {
    if (!flag(kFlagConsoleOpen) && !flag(1605) && p.airborne != 0)
      wb(r, kRecStep, 1);
    else
      search_again(r);
    return 0;
  }
  if (p.airborne != 0) return 0;
  if (p.pos[1] >= -34) {
    set_flag(1605);
    func_80053A08(4, 9);
  }
  wb(r, kRecStep, 0);
  search_again(r);
  return 0;
}
PC_R4_OVL(st13, St13_request_message_09_after_player_transition, 0x80107A38)

i32 St13_run_area_message_0B_once(Ps1Address r, Ps1Address, u32) {
  switch (rb(r, kRecStep)) {
    case 0:
      if (flag(kFlagConsoleOpen) || flag(1607))
        search_again(r);
      else
        wb(r, kRecStep, 1);
      break;
    case 1:
      if (!scene_active()) wb(r, kRecStep, 2);
      break;
    case 2:
      if (hold_player()) {
        set_flag(1607);
        func_80053A08(0, 11);
        wb(r, kRecStep, 3);
      }
      break;
    default:
      // QUIRK: the step stays 3, so each later visit of the box releases the
      // player again once window 0 is closed.
      if (!window0_open()) {
        release_player();
        search_again(r);
      }
      break;
  }
  return 0;
}
PC_R4_OVL(st13, St13_run_area_message_0B_once, 0x80107B1C)

// Shown when the foes of the class-0x40 pool have come and gone.
i32 St13_request_message_10_after_actor_pool_clears(Ps1Address r, Ps1Address, u32) {
  switch (rb(r, kRecStep)) {
    case 0:
      if (flag(kFlagTrioWon) || flag(1610))
        search_again(r);
      else
        wb(r, kRecStep, 1);
      break;
    case 1:
      if (ps1_r32(kClass40Mask) != 0) wb(r, kRecStep, 2);
      break;
    default:
      if (ps1_r32(kClass40Mask) == 0) {
        set_flag(1610);
        func_80053A08(0, 16);
        wb(r, kRecStep, 0);
        search_again(r);
      }
      break;
  }
  return 0;
}
PC_R4_OVL(st13, St13_request_message_10_after_actor_pool_clears, 0x80107C48)

}  // namespace st13

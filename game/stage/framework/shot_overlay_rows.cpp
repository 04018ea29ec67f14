// The dispatch trampolines linked into the shot overlays, each bound to its
// overlay's table. Each is its overlay's entry, at the window's first routine
// address, which the main kind table names for the shot kinds.
#include "game/actors/actors.h"
#include "game/stage/framework/framework.h"

namespace shl_02 {
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x800D9014, 1}, &Hit_queue_target};
}  // namespace shl_02
namespace shl_03 {
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x800D8E34, 0}, &Hit_queue_target};
}  // namespace shl_03
namespace shl_04 {
inline constexpr stg::Pick kDispatchState{kRecMode, {0x800D8C44, 1}};
}  // namespace shl_04
namespace shl_06 {
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x800D90CC, 0}, &Hit_queue_target};
}  // namespace shl_06
namespace shl_07 {
inline constexpr stg::Pick kDispatchState{kRecMode, {0x800D8C28, 1}};
}  // namespace shl_07
namespace shl_08 {
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x800D90E8, 1}, &Hit_queue_target};
}  // namespace shl_08
namespace shl_0a {
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x800D8F50, 0}, &Hit_queue_target};
}  // namespace shl_0a
namespace shl_0b {
inline constexpr stg::PickThen kDispatchAndQueueContact{{0x800D8F88, 0}, &Hit_queue_target};
}  // namespace shl_0b
namespace shl_0c {
inline constexpr stg::Pick kDispatchState{kRecMode, {0x800D90EC, 1}};
}  // namespace shl_0c
namespace shl_0d {
inline constexpr stg::Pick kDispatchState{kRecMode, {0x800D92B4, 1}};
}  // namespace shl_0d

PC_R4_OVL_REC(shl_02, Stg_dispatch_and_queue_contact, 0x800D8804, stg::Stg_dispatch_and_queue_contact, shl_02::kDispatchAndQueueContact)
PC_R4_OVL_REC(shl_03, Stg_dispatch_and_queue_contact, 0x800D8804, stg::Stg_dispatch_and_queue_contact, shl_03::kDispatchAndQueueContact)
PC_R4_OVL_REC(shl_04, Stg_dispatch_state, 0x800D8804, stg::Stg_dispatch_state, shl_04::kDispatchState)
PC_R4_OVL_REC(shl_06, Stg_dispatch_and_queue_contact, 0x800D8804, stg::Stg_dispatch_and_queue_contact, shl_06::kDispatchAndQueueContact)
PC_R4_OVL_REC(shl_07, Stg_dispatch_state, 0x800D8804, stg::Stg_dispatch_state, shl_07::kDispatchState)
PC_R4_OVL_REC(shl_08, Stg_dispatch_and_queue_contact, 0x800D8804, stg::Stg_dispatch_and_queue_contact, shl_08::kDispatchAndQueueContact)
PC_R4_OVL_REC(shl_0a, Stg_dispatch_and_queue_contact, 0x800D8804, stg::Stg_dispatch_and_queue_contact, shl_0a::kDispatchAndQueueContact)
PC_R4_OVL_REC(shl_0b, Stg_dispatch_and_queue_contact, 0x800D8804, stg::Stg_dispatch_and_queue_contact, shl_0b::kDispatchAndQueueContact)
PC_R4_OVL_REC(shl_0c, Stg_dispatch_state, 0x800D8804, stg::Stg_dispatch_state, shl_0c::kDispatchState)
PC_R4_OVL_REC(shl_0d, Stg_dispatch_state, 0x800D8804, stg::Stg_dispatch_state, shl_0d::kDispatchState)

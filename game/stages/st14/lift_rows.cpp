// Stage overlay 0x14: the entry object's states and the burst object, bound to
// this overlay's tables.
#include "game/stage/objects/lifts.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::BurstObject kBurstObject{0x80115530};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, lift_states, st14::kBurstObject)

namespace st14 {
// The boss's landing tables: timers and far distances by shake count.
inline constexpr stg::LandingCountdown kLandingCountdown{0x80115E28, 0x80115E20};
}  // namespace st14
PC_R4_OVL_REC(st14, Stg_countdown_gate_step, 0x8010F7BC, stg::Stg_countdown_gate_step, st14::kLandingCountdown)

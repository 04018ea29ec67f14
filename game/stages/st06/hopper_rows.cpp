// Stage overlay 0x06: the rows of its hopper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/hopper.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::HopperCopy kHopper{.hopper = {0x80124964}, .hit = {0x80124998}};
inline constexpr stg::Table kScriptActorModes{0x8012556C, 1};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, hopper, st06::kHopper)
// For the stage scripts' own actors.
PC_R4_OVL_FAMILY(st06, script_actor, st06::kScriptActorModes)

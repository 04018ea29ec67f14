// Stage overlay 0x12: the circler.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::Circler kCircler{.scale = 0x801001C4};
}  // namespace st12

PC_R4_OVL_FAMILY(st12, circler, st12::kCircler)

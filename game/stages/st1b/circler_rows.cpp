// Stage overlay 0x1B: the circler.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::Circler kCircler{.scale = 0x801001D8};
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, circler, st1b::kCircler)

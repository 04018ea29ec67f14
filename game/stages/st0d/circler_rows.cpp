// Stage overlay 0x0D: the circler.
#include "game/stage/objects/moving_props.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
inline constexpr stg::Circler kCircler{.scale = 0x80100118};
}  // namespace st0d

PC_R4_OVL_FAMILY(st0d, circler, st0d::kCircler)

// Stage overlay 0x0E: the rows of its leaper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/leaper.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::Leaper kLeaper{0x801103FC};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, leaper, st0e::kLeaper)

// Stage overlay 0x09: the rows of its leaper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/leaper.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::Leaper kLeaper{0x8011E314};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, leaper, st09::kLeaper)

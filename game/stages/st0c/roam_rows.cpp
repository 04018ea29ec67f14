// Stage overlay 0x0C: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::Roam kRoam{0x8010D654, &st0c::Stg_talk_npc_setup};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, roam, st0c::kRoam)

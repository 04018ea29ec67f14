// Stage overlay 0x1B: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::Roam kRoam{0x8010E708, &st1b::Stg_talk_npc_setup};
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, roam, st1b::kRoam)

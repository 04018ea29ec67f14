// Stage overlay 0x08: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::Roam kRoam{0x80113AE0, &st08::Stg_talk_npc_setup};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, roam, st08::kRoam)

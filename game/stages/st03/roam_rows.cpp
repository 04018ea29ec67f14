// Stage overlay 0x03: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::Roam kRoam{0x801170CC, &st03::Stg_talk_npc_setup};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, roam, st03::kRoam)

// Stage overlay 0x10: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::Roam kRoam{0x80114684, &st10::Stg_talk_npc_setup};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, roam, st10::kRoam)

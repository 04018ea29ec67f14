// Stage overlay 0x06: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Roam kRoam{0x80125170, &st06::Stg_talk_npc_setup};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, roam, st06::kRoam, named(Stg_set_slot01_flags, "Stg_set_slot01_flags.1"))

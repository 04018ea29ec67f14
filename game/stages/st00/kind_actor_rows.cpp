// Stage overlay 0x00: the kind actor's rows, bound to this overlay's family
// data block.
#include "game/stage/enemies/kind_actor.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::KindActor kKindActor{0x8011BF2C};
}  // namespace st00

PC_R4_OVL_FAMILY(st00, kind_actor, st00::kKindActor)

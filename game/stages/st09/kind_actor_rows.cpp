// Stage overlay 0x09: the kind actor's rows, bound to this overlay's family
// data block.
#include "game/stage/enemies/kind_actor.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::KindActor kKindActor{0x8011DF88};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, kind_actor, st09::kKindActor, skip(Stg_kind_actor_release))

// Stage overlay 0x1A: the limb module's frame routine, which here runs this
// stage's own boss parts through the stage's mode table.
#include "game/stage/enemies/child_parts.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::ChildPartDataBlock kChildParts{0x80133170, 0, 0, 0, 0};
}  // namespace st1a

PC_R4_OVL_BIND_REC(st1a, Stg_child_actor_run, stg::Stg_child_actor_run, st1a::kChildParts)

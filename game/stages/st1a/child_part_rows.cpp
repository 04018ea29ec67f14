// Stage overlay 0x1A: the limb module's frame routine, which here runs this
// stage's own boss parts through the stage's mode table.
#include "game/stage/enemies/child_parts.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::ChildPartDataBlock kChildParts{0x80133170, 0, 0, 0, 0};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, child_parts, st1a::kChildParts, skip(Stg_child_actor_init), skip(Stg_child_actor_step),
                 skip(Stg_jump_toward_player_step), skip(Stg_child_dash_and_return), skip(Stg_child_rise_and_detach),
                 skip(Stg_child_stretch_y), skip(Stg_child_take_hit))

// Stage overlay 0x13: the five-tile animation, bound to this overlay's channel tables.
#include "game/stage/objects/texture_anim.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::FiveTile kFiveTile{.lists = 0x80118AEC, .u_bases = 0x80118C10, .rows = 0x80118C24, .choice = 0x80118C2C};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, five_tile, st13::kFiveTile)

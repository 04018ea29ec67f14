// Stage overlay 0x1B: the five-tile animation, bound to this overlay's channel tables.
#include "game/stage/objects/texture_anim.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::FiveTile kFiveTile{.lists = 0x80113D00, .u_bases = 0x80113E24, .rows = 0x80113E38, .choice = 0x80113E40};
}  // namespace st1b

PC_R4_OVL_FAMILY(st1b, five_tile, st1b::kFiveTile)

// Stage overlay 0x03: the five-tile animation, bound to this overlay's channel tables.
#include "game/stage/objects/texture_anim.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::FiveTile kFiveTile{.lists = 0x8011C914, .u_bases = 0x8011CA38, .rows = 0x8011CA4C, .choice = 0x8011CA54};
}  // namespace st03

PC_R4_OVL_FAMILY(st03, five_tile, st03::kFiveTile)

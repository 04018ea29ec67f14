// Stage overlay 0x09: the block pair cycle, bound to this overlay's tables.
#include "game/stage/objects/texture_anim.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::BlockPair kBlockPair{0x8011E3AC, 0x8011E9C8};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, block_pair, st09::kBlockPair)

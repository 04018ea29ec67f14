// Stage overlay 0x05: the block pair cycle, bound to this overlay's tables.
#include "game/stage/objects/texture_anim.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::BlockPair kBlockPair{0x80132408, 0x80137F98};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, block_pair, st05::kBlockPair)

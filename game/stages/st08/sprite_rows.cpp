// Stage overlay 0x08: the puffs.
#include "game/stage/objects/puffs.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::Puff kPuff{0x80118054};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, puff, st08::kPuff)

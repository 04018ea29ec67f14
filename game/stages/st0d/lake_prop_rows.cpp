// Stage overlay 0x0D: the subtype dispatcher and the exit objects.
#include "game/stage/objects/lake_props.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
inline constexpr stg::LakeExits kExits{.variants = 0x8010DBCC,
                                       .messages = 0x8010DC14,
                                       .flags = 0x8010DC28,
                                       .destinations = 0x8010DC60,
                                       .conditions = 0x8010DC74};
}  // namespace st0d

PC_R4_OVL_FAMILY(st0d, lake_exits, st0d::kExits)

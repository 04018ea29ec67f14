// Stage overlay 0x0B: the turning props, the subtype dispatcher, the exit
// objects and the in-stage entry request.
#include "game/stage/objects/lake_props.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::TurnZProps kTurnZ{.steps = 0x8011C42C};
inline constexpr stg::LakeExits kExits{.variants = 0x8011BB84,
                                       .messages = 0x8011BBCC,
                                       .flags = 0x8011BBE0,
                                       .destinations = 0x8011BC18,
                                       .conditions = 0x8011BC2C};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, turn_z_props, st0b::kTurnZ)
PC_R4_OVL_FAMILY(st0b, lake_exits, st0b::kExits)

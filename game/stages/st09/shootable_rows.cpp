// Stage overlay 0x09: the shootable container, bound to this overlay's tables.
#include "game/stage/objects/shootables.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::Shootable kShootable{0x8011E4D8, 0x8011E4E4, 0x8011E4EC, 0x8011E4F4, 0x8011E4FC};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, shootable, st09::kShootable)

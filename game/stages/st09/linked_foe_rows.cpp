// Stage overlay 0x09: the foe with children and its linked walker, bound to
// this overlay's data.
#include "game/stage/enemies/linked_foes.h"
#include "game/stages/st09/st09.h"

namespace st09 {
i32 Stg_obj_links_update(Ps1Address record);
inline constexpr stg::LinkedFoe kLinkedFoe{0x8011DDD4, 0x8011E930, 0x8011E938};
inline constexpr stg::ChildrenFoe kChildrenFoe{0x8011DF0C, 0x8011C9A0, 0x8011E950, 0x8011E958, &st09::Stg_obj_links_update};
}  // namespace st09

PC_R4_OVL_FAMILY(st09, linked_foe, st09::kLinkedFoe)
PC_R4_OVL_FAMILY(st09, children_foe, st09::kChildrenFoe)

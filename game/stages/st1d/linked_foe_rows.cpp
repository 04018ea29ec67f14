// Stage overlay 0x1D: the foe with children and its linked walker, bound to
// this overlay's data.
#include "game/stage/enemies/linked_foes.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
i32 Stg_obj_links_update(Ps1Address record);
inline constexpr stg::LinkedFoe kLinkedFoe{0x80114BA0, 0x8011A698, 0x8011A6A0};
inline constexpr stg::ChildrenFoe kChildrenFoe{0x80114C7C, 0x80113FC0, 0x8011A6B0, 0x8011A6B8, &st1d::Stg_obj_links_update};
}  // namespace st1d

PC_R4_OVL_FAMILY(st1d, linked_foe, st1d::kLinkedFoe)
PC_R4_OVL_FAMILY(st1d, children_foe, st1d::kChildrenFoe)

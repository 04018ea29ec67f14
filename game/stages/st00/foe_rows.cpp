// Stage overlay 0x00: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stages/st00/st00.h"

namespace st00 {
i32 Stg_actor_spawn_shot_part_0(Ps1Address record, Ps1Address shot);
// The back-off takes the shot record itself in this overlay's copy.
inline i32 take_shot_and_fire(Ps1Address record) {
  const Ps1Address shot = func_80031518();
  ps1_w32(record + 0x374, shot);
  return shot ? Stg_actor_spawn_shot_part_0(record, shot) : 0;
}
inline constexpr stg::Walker kWalker{0x8011BE9C, &take_shot_and_fire};
}  // namespace st00

namespace st00 {
i32 Stg_actor_spawn_shot_part_0(Ps1Address record, Ps1Address shot) { return stg::Stg_actor_spawn_shot_part_0(record, shot); }
}  // namespace st00
PC_R4_OVL(st00, Stg_actor_spawn_shot_part_0, PLACEHOLDER)
PC_R4_OVL_FAMILY(st00, ruin_walker, st00::kWalker, skip(Stg_actor_spawn_shot))

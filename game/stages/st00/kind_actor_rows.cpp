// Stage overlay 0x00: the kind actor's rows, bound to this overlay's family
// data block.
#include "game/stage/enemies/kind_actor.h"
#include "game/stages/st00/st00.h"

namespace st00 {
inline constexpr stg::KindActor kKindActor{0x8011BF2C};
}  // namespace st00

PC_R4_OVL_BIND_REC(st00, Stg_kind_actor_step, stg::Stg_kind_actor_step, st00::kKindActor)
PC_R4_OVL_BIND_REC(st00, Stg_kind_actor_init, stg::Stg_kind_actor_init, st00::kKindActor)
PC_R4_OVL_BIND_REC(st00, Stg_kind_actor_update, stg::Stg_kind_actor_update, st00::kKindActor)
PC_R4_OVL_BIND_REC(st00, Stg_react_pick_weighted, stg::Stg_react_pick_weighted, st00::kKindActor)
PC_R4_OVL_BIND_PLAIN(st00, Stg_slot_hit_reaction, stg::Stg_slot_hit_reaction)
PC_R4_OVL_BIND_PLAIN(st00, Stg_kind_actor_wait, stg::Stg_kind_actor_wait)
PC_R4_OVL_BIND_PLAIN(st00, Stg_kind_actor_wander, stg::Stg_kind_actor_wander)
PC_R4_OVL_BIND_PLAIN(st00, Stg_kind_actor_chase, stg::Stg_kind_actor_chase)
PC_R4_OVL_BIND_PLAIN(st00, Stg_kind_actor_back_off_advance, stg::Stg_kind_actor_back_off_advance)
PC_R4_OVL_BIND_PLAIN(st00, Stg_kind_actor_fall, stg::Stg_kind_actor_fall)
PC_R4_OVL_BIND_PLAIN(st00, Stg_kind_actor_leap, stg::Stg_kind_actor_leap)
PC_R4_OVL_BIND_PLAIN(st00, Stg_kind_actor_release, stg::Stg_kind_actor_release)

// Stage overlay 0x09: the kind actor's rows, bound to this overlay's family
// data block.
#include "game/stage/enemies/kind_actor.h"
#include "game/stages/st09/st09.h"

namespace st09 {
inline constexpr stg::KindActor kKindActor{0x8011DF88};
}  // namespace st09

PC_R4_OVL_BIND_REC(st09, Stg_kind_actor_step, stg::Stg_kind_actor_step, st09::kKindActor)
PC_R4_OVL_BIND_REC(st09, Stg_kind_actor_init, stg::Stg_kind_actor_init, st09::kKindActor)
PC_R4_OVL_BIND_REC(st09, Stg_kind_actor_update, stg::Stg_kind_actor_update, st09::kKindActor)
PC_R4_OVL_BIND_REC(st09, Stg_react_pick_weighted, stg::Stg_react_pick_weighted, st09::kKindActor)
PC_R4_OVL_BIND_PLAIN(st09, Stg_slot_hit_reaction, stg::Stg_slot_hit_reaction)
PC_R4_OVL_BIND_PLAIN(st09, Stg_kind_actor_wait, stg::Stg_kind_actor_wait)
PC_R4_OVL_BIND_PLAIN(st09, Stg_kind_actor_wander, stg::Stg_kind_actor_wander)
PC_R4_OVL_BIND_PLAIN(st09, Stg_kind_actor_chase, stg::Stg_kind_actor_chase)
PC_R4_OVL_BIND_PLAIN(st09, Stg_kind_actor_back_off_advance, stg::Stg_kind_actor_back_off_advance)
PC_R4_OVL_BIND_PLAIN(st09, Stg_kind_actor_fall, stg::Stg_kind_actor_fall)
PC_R4_OVL_BIND_PLAIN(st09, Stg_kind_actor_leap, stg::Stg_kind_actor_leap)

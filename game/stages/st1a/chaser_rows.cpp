// Stage overlay 0x1A: the ruin chaser's rows, bound to this overlay's data.
#include "game/stage/enemies/ruin_chaser.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::ChaserDataBlock kChaser{0x80132AD4};
}  // namespace st1a

PC_R4_OVL_REC(st1a, St1a_dispatch_actor_chaser, 0x80116744, stg::Stg_dispatch_actor_chaser, st1a::kChaser)
PC_R4_OVL_FAMILY(st1a, ruin_chaser, st1a::kChaser, at(Stg_step_actor_chaser_mode_03_idle, 0x801171E0))

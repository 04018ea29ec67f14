// Stage overlay 0x13: the ruin chaser's rows, bound to this overlay's data.
#include "game/stage/enemies/ruin_chaser.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::ChaserDataBlock kChaser{0x80117500};
}  // namespace st13

PC_R4_OVL_REC(st13, St13_dispatch_actor_chaser, 0x80100B70, stg::Stg_dispatch_actor_chaser, st13::kChaser)
PC_R4_OVL_FAMILY(st13, ruin_chaser, st13::kChaser, at(Stg_step_actor_chaser_mode_03_idle, 0x8010160C))

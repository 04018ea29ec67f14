// Stage overlay 0x08: the animated object's mode 1 runs its state table.
#include "game/stage/framework/kind_tables.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::Pick kAnimatedObjectStates{kRecState, {0x80113B30, 0}};
}  // namespace st08

PC_R4_OVL_REC(st08, Stg_animated_object_mode1_run, PLACEHOLDER, stg::Stg_dispatch_state, st08::kAnimatedObjectStates)

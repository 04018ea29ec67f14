#include "game/stages/st0e/pending.h"

namespace st0e {
}  // namespace st0e
namespace st0e {
[[gnu::weak]] i32 St0e_dispatch_entry_object(Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, St0e_dispatch_entry_object, PLACEHOLDER)
namespace st0e {
[[gnu::weak]] i32 St0e_dispatch_burst_object(Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, St0e_dispatch_burst_object, PLACEHOLDER)
namespace st0e {
[[gnu::weak]] i32 St0e_dispatch_burst_object_b(Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, St0e_dispatch_burst_object_b, PLACEHOLDER)
namespace st0e {
[[gnu::weak]] i32 Stg_spawn_burst_square_and_finish(Ps1Address) { GAME_PENDING(); }
}  // namespace st0e
PC_R4_OVL(st0e, Stg_spawn_burst_square_and_finish, PLACEHOLDER)

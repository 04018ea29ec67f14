#include "game/stages/st15/pending.h"

namespace st15 {
[[gnu::weak]] i32 St15_trigger_vertex_scripts_0F_12(Ps1Address) { GAME_PENDING(); }
}  // namespace st15
PC_R4_OVL(st15, St15_trigger_vertex_scripts_0F_12, PLACEHOLDER)
namespace st15 {
[[gnu::weak]] i32 St15_trigger_vertex_scripts_10_13(Ps1Address) { GAME_PENDING(); }
}  // namespace st15
PC_R4_OVL(st15, St15_trigger_vertex_scripts_10_13, PLACEHOLDER)
namespace st15 {
[[gnu::weak]] i32 St15_init_object_vertex_schedules_10_13(Ps1Address) { GAME_PENDING(); }
}  // namespace st15
PC_R4_OVL(st15, St15_init_object_vertex_schedules_10_13, PLACEHOLDER)

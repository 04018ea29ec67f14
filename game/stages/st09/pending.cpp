/*
 * Weak definitions of three record routines that run GAME_PENDING when called; the linker prefers
 * the strong ones of the same names in kind_glue.cpp and ruin_props.cpp.
 */
#include "game/stages/st09/pending.h"

namespace st09 {
[[gnu::weak]] i32 St09_idle_jumping_child_0(Ps1Address) { GAME_PENDING(); }
}  // namespace st09
PC_R4_OVL(st09, St09_idle_jumping_child_0, 0x80114A10)
namespace st09 {
[[gnu::weak]] i32 St09_defer_record_10C_free_49F0(Ps1Address) { GAME_PENDING(); }
}  // namespace st09
PC_R4_OVL(st09, St09_defer_record_10C_free_49F0, PLACEHOLDER)
namespace st09 {
[[gnu::weak]] i32 St09_obj_squash_run_E5CC(Ps1Address) { GAME_PENDING(); }
}  // namespace st09
PC_R4_OVL(st09, St09_obj_squash_run_E5CC, 0x80119074)

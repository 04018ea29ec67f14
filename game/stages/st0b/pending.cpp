/*
 * Supplies a weak trapping body that a strong definition replaces at link.
 */
#include "game/stages/st0b/pending.h"

namespace st0b {
[[gnu::weak]] i32 Stg_follow_slot0_init(Ps1Address) { GAME_PENDING(); }
}  // namespace st0b
PC_R4_OVL(st0b, Stg_follow_slot0_init, PLACEHOLDER)

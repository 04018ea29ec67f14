#include "game/stages/st14/pending.h"

namespace st14 {
[[gnu::weak]] i32 St14_dispatch_enemy_shot(Ps1Address) { GAME_PENDING(); }
}  // namespace st14
PC_R4_OVL(st14, St14_dispatch_enemy_shot, 0x80110934)

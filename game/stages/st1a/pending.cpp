#include "game/stages/st1a/pending.h"

namespace st1a {
[[gnu::weak]] void MainGate_set_effect_variant_matrix(Ps1Address) { GAME_PENDING(); }
}  // namespace st1a
PC_R4_OVL(st1a, MainGate_set_effect_variant_matrix, 0x80127F3C)

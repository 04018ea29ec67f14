#include "game/stages/st03/pending.h"

namespace st03 {
[[gnu::weak]] i32 St03_dispatch_five_tile_animation(Ps1Address) { GAME_PENDING(); }
}  // namespace st03
PC_R4_OVL(st03, St03_dispatch_five_tile_animation, PLACEHOLDER)
namespace st03 {
[[gnu::weak]] i32 St03_defer_record_10C_free_0768(Ps1Address) { GAME_PENDING(); }
}  // namespace st03
PC_R4_OVL(st03, St03_defer_record_10C_free_0768, PLACEHOLDER)

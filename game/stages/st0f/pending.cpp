/*
 * Weak fallback bodies that trap; a strong definition replaces them at link.
 */
#include "game/stages/st0f/pending.h"


namespace st0f {
[[gnu::weak]] void St0f_init_talk_npc(Ps1Address) { GAME_PENDING(); }
[[gnu::weak]] i32 Stg_select_city_hall_dialogue() { GAME_PENDING(); }
}  // namespace st0f

// Stage overlay 0x1E: the picture list over this overlay's row table, and the
// scroll sprite it draws over this overlay's sprite table.
#include "game/stage/objects/overlay_draw.h"
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st1e/st1e.h"

namespace st1e {
inline constexpr stg::ScrollSprites kScrollSprites{.entries = 0x80105330};
void Stg_draw_scroll_sprite(i32 placement, i32 sprite, i32 y) {
  stg::Stg_draw_scroll_sprite(placement, sprite, y, kScrollSprites);
}
inline constexpr stg::SpriteList kSpriteList{.rows = 0x8010563C, .draw = Stg_draw_scroll_sprite};
}  // namespace st1e

PC_R4_OVL(st1e, Stg_draw_scroll_sprite, PLACEHOLDER)
PC_R4_OVL_REC(st1e, Stg_scroll_sprite_list, 0x80102FD8, stg::Stg_scroll_sprite_list, st1e::kSpriteList)

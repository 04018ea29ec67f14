// Stage overlay 0x0A: the woods scene's subtractive fade over this overlay's counter.
#include "game/stage/objects/overlay_draw.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::WoodsFade kWoodsFade{.counter = 0x8011B604};
i32 Stg_draw_woods_scene_fade(i32 type) { return stg::Stg_draw_woods_scene_fade(type, kWoodsFade); }
}  // namespace st0a

PC_R4_OVL(st0a, Stg_draw_woods_scene_fade, PLACEHOLDER)

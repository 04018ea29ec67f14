// Stage overlay 0x00: the sprite effect kind and the ruin scene's emitter cues.
#include "game/stage/objects/scene_effects.h"
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st00/st00.h"

PC_R4_OVL_FAMILY(st00, sprite_fx, 0)  // no constant

namespace st00 {
inline constexpr stg::RuinScene kRuinScene{.emitters = 0x8012243C,
                                           .spawn_warmed = st00::Stg_particle_emitter_spawn_warmed};
}  // namespace st00

PC_R4_OVL_REC(st00, Stg_ruin_scene_spawn_effects, PLACEHOLDER, stg::Stg_ruin_scene_spawn_effects, st00::kRuinScene)
PC_R4_OVL_REC(st00, Stg_ruin_scene_replace_effects, PLACEHOLDER, stg::Stg_ruin_scene_replace_effects,
              st00::kRuinScene)

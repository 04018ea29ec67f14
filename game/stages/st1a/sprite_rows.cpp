// Stage overlay 0x1A: the sprite effect kind, the sprite drop and the owner's orbit sprite.
#include "game/stage/objects/scene_effects.h"
#include "game/stage/objects/sprite_effects.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::SpriteDrop kSpriteDrop{0x80133060};
inline constexpr stg::OrbitSprite kOrbitSprite{
    .placements = 0x80138DE8, .cells = 0x80138D6C, .angles = 0x80138DC8, .angles_b = 0x80138DD8};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, sprite_fx, 0)  // no constant
PC_R4_OVL_FAMILY(st1a, sprite_drop, st1a::kSpriteDrop)

PC_R4_OVL_REC(st1a, Stg_place_owner_orbit_sprite, PLACEHOLDER, stg::Stg_place_owner_orbit_sprite, st1a::kOrbitSprite)

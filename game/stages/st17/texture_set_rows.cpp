// Stage overlay 0x17: the five-animator texture set, bound to this overlay's
// keys, sequence tables and form routines.
#include "game/stage/objects/texture_sequences.h"
#include "game/stages/st17/st17.h"

namespace st17 {
inline constexpr stg::TextureSet kTextureSet{.keys = 0x8011C590, .seq = {0x8011C5B8, 0x8011C5D4, 0x8011C5E0, 0x8011C5F4}, .forms = 0x8011C60C};
}  // namespace st17

PC_R4_OVL_FAMILY(st17, texture_set, st17::kTextureSet)

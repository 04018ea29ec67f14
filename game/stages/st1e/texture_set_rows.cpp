// Stage overlay 0x1E: the five-animator texture set, bound to this overlay's
// keys, sequence tables and form routines.
#include "game/stage/objects/texture_sequences.h"
#include "game/stages/st1e/st1e.h"

namespace st1e {
inline constexpr stg::TextureSet kTextureSet{.keys = 0x80105BB8, .seq = {0x80105BE0, 0x80105BFC, 0x80105C08, 0x80105C1C}, .forms = 0x80105C34};
}  // namespace st1e

PC_R4_OVL_FAMILY(st1e, texture_set, st1e::kTextureSet)

// Stage overlay 0x02: the five-animator texture set, bound to this overlay's
// keys, sequence tables and form routines.
#include "game/stage/objects/texture_sequences.h"
#include "game/stages/st02/st02.h"

namespace st02 {
inline constexpr stg::TextureSet kTextureSet{.keys = 0x80107E24, .seq = {0x80107E4C, 0x80107E68, 0x80107E74, 0x80107E88}, .forms = 0x80107EA0};
}  // namespace st02

PC_R4_OVL_FAMILY(st02, texture_set, st02::kTextureSet)

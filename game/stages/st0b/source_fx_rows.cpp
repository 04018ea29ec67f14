// Stage overlay 0x0B: the source-or-child dispatcher.
#include "game/stage/objects/source_effects.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::SourceOrChild kSourceOrChild{.sources = 0x8011BC74, .children = 0x8011BC6C, .form = 1};
}  // namespace st0b

PC_R4_OVL_REC(st0b, StgFx_dispatch_source_or_child, 0x801137DC, stg::StgFx_dispatch_source_or_child, st0b::kSourceOrChild)

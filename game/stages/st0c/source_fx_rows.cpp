// Stage overlay 0x0C: the source-or-child dispatcher.
#include "game/stage/objects/source_effects.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::SourceOrChild kSourceOrChild{.sources = 0x8010D7E0, .children = 0x8010D7D8, .form = 1};
}  // namespace st0c

PC_R4_OVL_REC(st0c, StgFx_dispatch_source_or_child, 0x8010ADA4, stg::StgFx_dispatch_source_or_child, st0c::kSourceOrChild)

// Stage overlay 0x19: the source-or-child dispatcher.
#include "game/stage/objects/source_effects.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::SourceOrChild kSourceOrChild{.sources = 0x80118300, .children = 0x801182F8, .form = 1};
}  // namespace st19

PC_R4_OVL_REC(st19, StgFx_dispatch_source_or_child, 0x8010EAA4, stg::StgFx_dispatch_source_or_child, st19::kSourceOrChild)

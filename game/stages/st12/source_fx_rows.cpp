// Stage overlay 0x12: the source-or-child dispatcher.
#include "game/stage/objects/source_effects.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::SourceOrChild kSourceOrChild{.sources = 0x80108B40, .children = 0x80108B38, .form = 0};
}  // namespace st12

PC_R4_OVL_REC(st12, StgFx_dispatch_source_or_child, 0x80101034, stg::StgFx_dispatch_source_or_child, st12::kSourceOrChild)

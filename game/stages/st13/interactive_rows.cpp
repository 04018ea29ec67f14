// Stage overlay 0x13: the chest and the launcher, bound to this overlay's block.
#include "game/stage/objects/interactive.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::InteractiveBlock kInteractive{0x80118448};
}  // namespace st13

// The destruction's placeholder would be the patrol release's: its row takes another key.
PC_R4_OVL_FAMILY(st13, interactive, st13::kInteractive, named(Stg_interactive_object_destroy, "Stg_interactive_object_destroy.1"))

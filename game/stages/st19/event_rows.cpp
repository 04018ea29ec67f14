// Stage overlay 0x19: the event objects, bound to this overlay's event-object block.
#include "game/stage/objects/event_objects.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::EventBlock kEventObject{.block = 0x80118258};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, event_objects, st19::kEventObject)

// Stage overlay 0x08: the event objects, bound to this overlay's event-object block.
#include "game/stage/objects/event_objects.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::EventBlock kEventObject{.block = 0x80114128};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, event_objects, st08::kEventObject)

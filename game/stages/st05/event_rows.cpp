// Stage overlay 0x05: the event objects, bound to this overlay's event-object block.
#include "game/stage/objects/event_objects.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::EventBlock kEventObject{.block = 0x80137658};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, event_objects, st05::kEventObject)

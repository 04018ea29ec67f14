// Stage overlay 0x10: the event objects, bound to this overlay's event-object block.
#include "game/stage/objects/event_objects.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::EventBlock kEventObject{.block = 0x80114914, .in_reach = &Stg_player_in_reach, .selected = &Stg_selected_react};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, event_objects, st10::kEventObject)

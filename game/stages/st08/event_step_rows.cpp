// Stage overlay 0x08: the event objects' frame routine and their reach and selection tests.
#include "game/stage/objects/event_steps.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::EventSteps kEventSteps{.modes = 0x80114128};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, event_steps, st08::kEventSteps)

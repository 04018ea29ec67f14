// Stage overlay 0x05: the event objects' frame routine and their reach and selection tests.
#include "game/stage/objects/event_steps.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::EventSteps kEventSteps{.modes = 0x80137658};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, event_steps, st05::kEventSteps)

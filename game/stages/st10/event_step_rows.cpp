// Stage overlay 0x10: the event objects' frame routine and their reach and selection tests.
#include "game/stage/objects/event_steps.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::EventSteps kEventSteps{.modes = 0x80114914};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, event_steps, st10::kEventSteps)

// Stage overlay 0x19: the event objects' frame routine and their reach and selection tests.
#include "game/stage/objects/event_steps.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::EventSteps kEventSteps{.modes = 0x80118258};
}  // namespace st19

PC_R4_OVL_FAMILY(st19, event_steps, st19::kEventSteps)

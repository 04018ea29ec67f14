// Stage overlay 0x02: the flight scenes' glow chain and rising bursts over
// this overlay's element and layout tables.
#include "game/stage/objects/flight_fx.h"
#include "game/stages/st02/st02.h"

namespace st02 {
inline constexpr stg::FlightFx kFlightFx{.glow = 0x8010A628, .burst_rows = 0x80107B14};
}  // namespace st02

PC_R4_OVL_FAMILY(st02, flight_fx, st02::kFlightFx)

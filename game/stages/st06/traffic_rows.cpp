// Stage overlay 0x06: the street vehicles' and road groups' rows, bound to
// this overlay's road data and member tables.
#include "game/stage/town/traffic.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Traffic kTraffic{
    .cells = 0x8012B5F0,
    .starts = 0x8012B61C,
    .cycles = 0x8012B648,
    .cycle_lengths = 0x8012B23C,
    .vehicle_modes = 0x8012B674,
    .vehicle_states = 0x8012B684,
    .groups = 0x80125A04,
    .controller_modes = 0x80125A5C,
    .members = 0x8012BAC8,
    .slots = 0x8012BB08,
};
}  // namespace st06

PC_R4_OVL_FAMILY(st06, traffic, st06::kTraffic, skip(Stg_idle_track_actor_3), skip(Stg_idle_route_group_3))

// Stage overlay 0x08: the street vehicles' and road groups' rows, bound to
// this overlay's road data and member tables.
#include "game/stage/town/traffic.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::Traffic kTraffic{
    .cells = 0x80113F40,
    .starts = 0x80113F6C,
    .cycles = 0x80113F98,
    .cycle_lengths = 0x80113B8C,
    .vehicle_modes = 0x80113FC4,
    .vehicle_states = 0x80113FD4,
    .groups = 0x801141BC,
    .controller_modes = 0x80114214,
    .members = 0x80118548,
    .slots = 0x80118588,
};
}  // namespace st08

PC_R4_OVL_FAMILY(st08, traffic, st08::kTraffic)

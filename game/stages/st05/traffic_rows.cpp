// Stage overlay 0x05: the street vehicles' and road groups' rows, bound to
// this overlay's road data and member tables.
#include "game/stage/town/traffic.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Traffic kTraffic{
    .cells = 0x801320A0,
    .starts = 0x801320CC,
    .cycles = 0x801320F8,
    .cycle_lengths = 0x80131CEC,
    .vehicle_modes = 0x80132124,
    .vehicle_states = 0x80132134,
    .groups = 0x801376EC,
    .controller_modes = 0x80137744,
    .members = 0x80137FC8,
    .slots = 0x80138008,
};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, traffic, st05::kTraffic)

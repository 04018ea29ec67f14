// Stage overlay 0x0D: the boat shop's path follower and bobbers with their paths.
#include "game/stage/objects/path_props.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
// Gives the shared path-prop code this overlay's data: the paths, the switch point, the hover box
// and a mode table for each kind of motion. The last field hands over a routine,
// Stg_rowtab_create, instead of an address.
inline constexpr stg::PathProps kPathProps{.scale = 0x801000F0,
                                           .main_path = 0x8010DB90,
                                           .switch_point = 0x8010DC00,
                                           .start_path_1 = 0x8010D7D0,
                                           .start_path = 0x8010DA34,
                                           .hover_box = 0x8010DC08,
                                           .follower_modes = 0x8010DBE8,
                                           .accel_modes = 0x8010DBE0,
                                           .hover_modes = 0x8010DBF0,
                                           .still_modes = 0x8010DBF8,
                                           .rowtab_create = Stg_rowtab_create};
}  // namespace st0d

// Binds the whole family to the one constant, so a changed address there reaches its routines
// together.
PC_R4_OVL_FAMILY(st0d, path_props, st0d::kPathProps)

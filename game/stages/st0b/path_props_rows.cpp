// Stage overlay 0x0B: the lake's path follower and bobbers with their paths.
#include "game/stage/objects/path_props.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
// The fields are addresses in this overlay's data except the last, which hands the shared code a
// routine. Designated initialisers must follow the declaration order of stg::PathProps, so a new
// or moved field has to take its place there as well as here or the build fails.
inline constexpr stg::PathProps kPathProps{.scale = 0x80100284,
                                           .main_path = 0x8011BB48,
                                           .switch_point = 0x8011BBB8,
                                           .start_path_1 = 0x8011B788,
                                           .start_path = 0x8011B9EC,
                                           .hover_box = 0x8011BBC0,
                                           .follower_modes = 0x8011BBA0,
                                           .accel_modes = 0x8011BB98,
                                           .hover_modes = 0x8011BBA8,
                                           .still_modes = 0x8011BBB0,
                                           .rowtab_create = Stg_rowtab_create};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, path_props, st0b::kPathProps)
